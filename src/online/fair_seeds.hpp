#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fair/roll_seed.hpp"
#include "platform/net/http.hpp"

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

// Asks the server for `count` roll seeds (1 to 10); nothing when the game is not signed in to
// a server or the settings turn the request off (fairWaitSeconds 0).
std::shared_ptr<HttpRequest> requestRolls(Game& game, int count);

// The rolls of an answer to requestRolls, in nonce order; empty for a failed or malformed
// answer, or one with another number of rolls than asked for.
std::vector<FairRoll> rollsFromAnswer(const HttpRequest& answer, std::size_t count);

}  // namespace caseroll
