#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "net/history.hpp"
#include "state/record.hpp"

namespace caseroll {

class Game;

// The contract's exchange: the items at `given` leave, the catalogue item `catalogueId`
// (StatTrack valued double) is added with the contract's experience and its history entry,
// then one save. Nothing changes when the catalogue lacks the item.
std::optional<InvWeapon> trade(Game& game, const std::vector<std::size_t>& given, int catalogueId,
                               bool stattrack, std::optional<FairTag> tag);

}  // namespace caseroll
