#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/rulebook.hpp"

namespace caseroll {

// A history entry's draw as recomputed by the player's own game from the revealed server seed.
struct Recomputed {
    // SHA-256 of the revealed seed equals the commitment recorded before the draw.
    bool commitmentHolds = false;
    std::string sprite, name, rarity;
};

// What an entry's draw gives for (server seed, client seed, nonce): an opening of case 0 to 3,
// or a contract of the column ("pink", "pink*" for StatTrack items). Nothing when the inputs
// name no draw this game makes (a bad seed, an unknown case or column).
std::optional<Recomputed> recomputeDraw(const Rulebook& data, std::string_view kind, int caseNumber,
                                        std::string_view column, std::string_view serverSeedHex,
                                        std::string_view seedHashHex, std::string_view clientSeed,
                                        std::uint64_t nonce);

}  // namespace caseroll
