#pragma once

#include <array>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/net/fake_http.hpp"
#include "rules/roll_seed.hpp"
#include "state/game_data.hpp"
#include "state/save_data.hpp"

namespace caseroll::test {

// The server's roll-seed and history endpoints as the game meets them, for a server seed the
// test knows: roll seeds are handed out from `nextNonce` on, and history batches are kept as
// posted. The sign-in's fetch gets an empty record, so the account counts as loaded; every
// other request gets an empty answer, as FakeHttp gives without a handler.
struct FairServerFake {
    fair::Bytes32 serverSeed{};
    std::string clientSeed;
    std::uint64_t nextNonce = 0;
    int rollRequests = 0;
    std::vector<nlohmann::json> history;  // every entry posted, oldest first

    void serve(FakeHttp& http) {
        http.handler = [this](const FakeHttp::Sent& s, HttpRequest& r) { answer(s, r); };
    }

    void answer(const FakeHttp::Sent& s, HttpRequest& r) {
        using nlohmann::json;
        if (s.url.ends_with("/services/fair/roll")) {
            ++rollRequests;
            const int count = json::parse(s.body).value("count", 0);
            json rolls = json::array();
            for (int i = 0; i < count; ++i, ++nextNonce)
                rolls.push_back({{"nonce", nextNonce},
                                 {"roll_seed",
                                  fair::toHex(fair::rollSeed(serverSeed, clientSeed, nextNonce))}});
            r.status = 200;
            r.body = json{
                {"seed_hash", fair::toHex(fair::commitment(serverSeed))},
                {"client_seed", clientSeed},
                {"rolls",
                 rolls}}.dump();
        } else if (s.url.ends_with("/vault/db/lognew3.php")) {
            r.status = 200;
            r.body = toJson(SaveData{});
        } else if (s.url.ends_with("/services/history")) {
            const json batch = json::parse(s.body);
            for (const json& e : batch["entries"]) history.push_back(e);
            r.status = 200;
            r.body = R"({"ok":true})";
        }
    }

    // The posted entries of one kind.
    std::vector<nlohmann::json> entries(const std::string& kind) const {
        std::vector<nlohmann::json> out;
        for (const auto& e : history)
            if (e.value("kind", "") == kind) out.push_back(e);
        return out;
    }
};

// The game's data with the wait for roll seeds turned on.
inline std::shared_ptr<const GameData> dataWithFairWait(const GameData& data, double seconds) {
    auto copy = std::make_shared<GameData>(data);
    copy->settings.fairWaitSeconds = seconds;
    return copy;
}

#ifdef CASEROLL_BIN
// What `caseroll --verify ARGS` prints, standard error included.
inline std::string verifyOutput(const std::string& args) {
    const std::string cmd = std::string(CASEROLL_BIN) + " --verify " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    if (!p) return out;
    std::array<char, 512> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    pclose(p);
    return out;
}
#endif

}  // namespace caseroll::test
