#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/roll_seed.hpp"

namespace caseroll {

class Random;

// What ten items of one rarity and StatTrack state trade up to.
struct ContractResult {
    int catalogueId;  // always a catalogue id, never id + 1000
    bool stattrack;
};

// How many rows the draw covers for ten items of this rarity and state; 0 when such items
// cannot be traded ("red", or an unknown type).
int contractDrawRange(std::string_view rarity, bool stattrack);

// Row b of the table for that rarity and state; nothing outside the draw range.
std::optional<ContractResult> contractRow(std::string_view rarity, bool stattrack, int b);

// One draw, uniform over the rows; nothing when the items cannot be traded.
std::optional<ContractResult> drawContract(std::string_view rarity, bool stattrack, Random& random);

// The draw from a roll seed: row fair::Stream(rollSeed).below(range), so anyone can recompute
// it once the server seed is revealed.
std::optional<ContractResult> drawContract(std::string_view rarity, bool stattrack,
                                           const fair::Bytes32& rollSeed);

// What the history and the verifier call the ten items' kind: the rarity, with "*" after it
// for StatTrack items ("pink*").
std::string contractColumn(std::string_view rarity, bool stattrack);
// The rarity and StatTrack state of such a name; nothing for a kind that cannot be traded.
std::optional<std::pair<std::string, bool>> parseContractColumn(std::string_view column);

// Every catalogue id the tables can give, for the data check.
std::vector<int> contractResultIds();

}  // namespace caseroll
