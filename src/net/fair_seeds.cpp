/*
 * Asks the backend for roll seeds and turns its answer into FairRoll values, all or none.
 * SeedRequest::start() posts the request and notes the time, and poll() can then be called
 * repeatedly until it returns a list. An empty list ends the wait as well: it tells the caller to
 * draw without the server.
 */
#include "net/fair_seeds.hpp"

#include <nlohmann/json.hpp>

#include "net/endpoints.hpp"
#include "net/history.hpp"
#include "platform/runtime/game.hpp"
#include "state/game_data.hpp"

namespace caseroll {

namespace {

// Null means that nothing was sent. For a count of 3 the posted body is {"count":3}.
std::shared_ptr<HttpRequest> requestRolls(Game& g, int count) {
    const std::string token = g.gameServices().sessionToken();
    const Settings& settings = g.data().settings;
    if (token.empty() || settings.backend.empty() || settings.fairWaitSeconds <= 0 || count < 1 ||
        count > 10)
        return nullptr;
    return g.http().postBody(
        endpoint::url(settings.backend, endpoint::FairRoll),
        "{\"count\":" + std::to_string(count) + "}",
        {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
}

// One unreadable roll discards the whole answer, so the caller gets exactly `count` rolls or an
// empty list, not a partial batch.
std::vector<FairRoll> rollsFromAnswer(const HttpRequest& r, std::size_t count) {
    if (!r.done || !r.ok() || r.status != 200) return {};
    const auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (!j.is_object() || !j.contains("rolls") || !j["rolls"].is_array() ||
        j["rolls"].size() != count)
        return {};
    const std::string clientSeed = j.value("client_seed", std::string());
    const std::string seedHash = j.value("seed_hash", std::string());
    std::vector<FairRoll> out;
    for (const auto& roll : j["rolls"]) {
        if (!roll.is_object() || !roll.contains("nonce") || !roll["nonce"].is_number_unsigned() ||
            !roll.contains("roll_seed") || !roll["roll_seed"].is_string())
            return {};
        const auto seed = fair::fromHex(roll["roll_seed"].get<std::string>());
        if (!seed) return {};
        out.push_back({*seed, roll["nonce"].get<std::uint64_t>(), clientSeed, seedHash});
    }
    return out;
}

}  // namespace

FairTag FairRoll::tag(std::string column) const {
    return FairTag{nonce, clientSeed, seedHash, std::move(column)};
}

std::optional<SeedRequest> SeedRequest::start(Game& g, int count) {
    auto request = requestRolls(g, count);
    if (!request) return std::nullopt;
    SeedRequest r;
    r.request_ = std::move(request);
    r.count_ = static_cast<std::size_t>(count);
    r.since_ = std::chrono::steady_clock::now();
    return r;
}

std::optional<std::vector<FairRoll>> SeedRequest::poll(Game& g, std::string_view what) const {
    const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - since_;
    // A finished request is read even past the limit. With fairWaitSeconds at 5, an unfinished one
    // gives nothing at 4.9 s and an empty list from 5 s on.
    if (!request_->done && waited.count() < g.data().settings.fairWaitSeconds) return std::nullopt;
    std::vector<FairRoll> rolls = rollsFromAnswer(*request_, count_);
    // start() refuses counts below 1, so an empty list here means failure.
    if (rolls.empty())
        g.log().write(
            "fair: no roll seed " +
            (request_->done ? "in the answer (" + request_->error + ")" : std::string("in time")) +
            "; " + std::string(what));
    return rolls;
}

}  // namespace caseroll
