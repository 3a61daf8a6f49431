#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/game.hpp"
#include "rules/roll_seed.hpp"
#include "state/game_data.hpp"

namespace caseroll {

struct Drop {
    int caseNumber = 0;
    std::string name, sprite, rarity;
    bool stattrack = false;
    int sellcost = 0;
    int exp = 0;
};

// Starts a roll of case k as the paid opening would and runs logic steps until the drop is
// presented; nothing when it does not stop within the time limit.
std::optional<Drop> rollToStop(Game& game, int k, float limitSeconds = 120);

// The same, with every draw from the roll seed of (server seed, client seed, nonce): the drop
// anyone can recompute once the server seed is revealed.
std::optional<Drop> rollSeeded(Game& game, int k, const fair::Bytes32& serverSeed,
                               std::string_view clientSeed, std::uint64_t nonce);

// The drop that roll seed decides, from the draw and the rules alone: no scene is built and no
// strip is filled or rolled.
std::optional<Drop> drawSeeded(const Rulebook& data, int k, const fair::Bytes32& serverSeed,
                               std::string_view clientSeed, std::uint64_t nonce);

// The drop the strip presents now, with the experience gained since expBefore; nothing while
// no drop is on display.
std::optional<Drop> dropOnDisplay(Game& game, int expBefore);

std::string dropJson(const Drop& d);

// What a contract of ten items of one kind ("pink", "blue*") trades up to.
struct ContractDrop {
    std::string column;
    int index = 0;  // the row drawn in the kind's column of the contract table
    std::string name, sprite, rarity;
    bool stattrack = false;
    long long value = 0;
};

// The contract's result from the roll seed of (server seed, client seed, nonce), as the
// exchange draws it; nothing for a kind that cannot be traded or a result not in the catalogue.
std::optional<ContractDrop> contractSeeded(const GameData& data, std::string_view column,
                                           const fair::Bytes32& serverSeed,
                                           std::string_view clientSeed, std::uint64_t nonce);

std::string contractJson(const ContractDrop& d);

}  // namespace caseroll
