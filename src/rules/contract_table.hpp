#pragma once

#include <array>
#include <optional>
#include <span>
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

// The kinds of ten items that can be traded, as data/contract.json names its columns: the
// rarity, with "*" after it for StatTrack pink, the one StatTrack kind with a column of its own.
inline constexpr std::array<std::string_view, 6> kContractColumns{"simple", "aqua", "blue",
                                                                  "purple", "pink", "pink*"};

// The contract's columns of catalogue ids, in kContractColumns' order.
struct ContractTable {
    std::array<std::vector<int>, kContractColumns.size()> columns;

    // The column that ten items of this rarity and state draw from; empty when such items
    // cannot be traded ("red", or an unknown type). StatTrack simple, aqua, blue and purple
    // items draw from the plain column and give the result as StatTrack, so ten items are
    // never consumed for nothing.
    std::span<const int> column(std::string_view rarity, bool stattrack) const;
};

// How many rows the draw covers for ten items of this rarity and state; 0 when such items
// cannot be traded.
int contractDrawRange(const ContractTable& table, std::string_view rarity, bool stattrack);

// Row b of the table for that rarity and state; nothing outside the draw range.
std::optional<ContractResult> contractRow(const ContractTable& table, std::string_view rarity,
                                          bool stattrack, int b);

// One draw, uniform over the rows; nothing when the items cannot be traded.
std::optional<ContractResult> drawContract(const ContractTable& table, std::string_view rarity,
                                           bool stattrack, Random& random);

// The draw from a roll seed: row fair::Stream(rollSeed).below(range), so anyone can recompute
// it once the server seed is revealed.
std::optional<ContractResult> drawContract(const ContractTable& table, std::string_view rarity,
                                           bool stattrack, const fair::Bytes32& rollSeed);

// What the history and the verifier call the ten items' kind: the rarity, with "*" after it
// for StatTrack items ("pink*").
std::string contractColumn(std::string_view rarity, bool stattrack);
// The rarity and StatTrack state of such a name; nothing for a kind that cannot be traded.
std::optional<std::pair<std::string, bool>> parseContractColumn(std::string_view column);

// Every catalogue id the table can give, for the data check.
std::vector<int> contractResultIds(const ContractTable& table);

}  // namespace caseroll
