#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http.hpp"
#include "rules/roll_seed.hpp"

namespace caseroll {

class Game;
struct FairTag;

// One draw's roll seed as the server handed it out, with what it came from.
struct FairRoll {
    fair::Bytes32 rollSeed{};
    std::uint64_t nonce = 0;
    std::string clientSeed, seedHash;

    FairTag tag(std::string column = {}) const;
};

// Roll seeds asked for and not yet come. The wait is measured in real time: a slow answer is
// as slow however fast the frames run.
class SeedRequest {
public:
    // Asks the server for `count` roll seeds (1 to 10); nothing when the game is not signed in
    // to a server or the settings turn the request off (fairWaitSeconds 0).
    static std::optional<SeedRequest> start(Game& game, int count);
    // Nothing while the answer may still come in time; then its rolls in nonce order, or none
    // when it failed, was malformed, held another number of rolls or came too late (logged
    // with `what`, which says what now draws locally).
    std::optional<std::vector<FairRoll>> poll(Game& game, std::string_view what) const;

private:
    std::shared_ptr<HttpRequest> request_;
    std::size_t count_ = 0;
    std::chrono::steady_clock::time_point since_;
};

}  // namespace caseroll
