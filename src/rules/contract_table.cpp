/*
 * Picks the item a ten-item contract gives. Rarity and StatTrack state select a column of
 * catalogue ids, a random source or a roll seed selects a row, and contractRow() turns that row
 * into a result. Both draws share this path and differ only in where the row number comes from.
 */
#include "rules/contract_table.hpp"

#include <algorithm>

#include "platform/random/random.hpp"

namespace caseroll {

namespace {

std::optional<std::size_t> columnIndex(std::string_view name) {
    const auto it = std::find(kContractColumns.begin(), kContractColumns.end(), name);
    if (it == kContractColumns.end()) return std::nullopt;
    return static_cast<std::size_t>(it - kContractColumns.begin());
}

}  // namespace

std::span<const int> ContractTable::column(std::string_view rarity, bool stattrack) const {
    // A starred name would otherwise match "pink*" directly and bypass the stattrack flag, so the
    // star is refused here.
    if (rarity.find('*') != std::string_view::npos) return {};
    // StatTrack pink finds "pink*"; StatTrack blue finds no "blue*" and falls through to "blue".
    // The returned span points into the table, so it must not outlive it.
    if (stattrack)
        if (const auto own = columnIndex(contractColumn(rarity, true))) return columns[*own];
    if (const auto plain = columnIndex(rarity)) return columns[*plain];
    return {};
}

int contractDrawRange(const ContractTable& table, std::string_view rarity, bool stattrack) {
    return static_cast<int>(table.column(rarity, stattrack).size());
}

std::optional<ContractResult> contractRow(const ContractTable& table, std::string_view rarity,
                                          bool stattrack, int b) {
    const auto ids = table.column(rarity, stattrack);
    // The negative test comes first, because the cast would turn -1 into a huge index.
    if (b < 0 || static_cast<std::size_t>(b) >= ids.size()) return std::nullopt;
    return ContractResult{ids[static_cast<std::size_t>(b)], stattrack};
}

std::optional<ContractResult> drawContract(const ContractTable& table, std::string_view rarity,
                                           bool stattrack, Random& random) {
    const int n = contractDrawRange(table, rarity, stattrack);
    // Untradable items return before the random source is asked for a number.
    if (n == 0) return std::nullopt;
    return contractRow(table, rarity, stattrack, random.range(0, n));
}

std::optional<ContractResult> drawContract(const ContractTable& table, std::string_view rarity,
                                           bool stattrack, const fair::Bytes32& rollSeed) {
    const int n = contractDrawRange(table, rarity, stattrack);
    if (n == 0) return std::nullopt;
    // The stream starts afresh from the seed, so the same seed and table give the same row.
    fair::Stream stream(rollSeed);
    return contractRow(table, rarity, stattrack, stream.below(n));
}

std::string contractColumn(std::string_view rarity, bool stattrack) {
    return std::string(rarity) + (stattrack ? "*" : "");
}

// Reverses contractColumn(): "blue*" gives blue and true although it has no column of its own.
// "red", "pink**" and an empty name give nothing.
std::optional<std::pair<std::string, bool>> parseContractColumn(std::string_view column) {
    const bool stattrack = !column.empty() && column.back() == '*';
    if (stattrack) column.remove_suffix(1);
    if (column.find('*') != std::string_view::npos || !columnIndex(column)) return std::nullopt;
    return std::pair{std::string(column), stattrack};
}

// Ids are joined in column order, and an id listed twice appears twice.
std::vector<int> contractResultIds(const ContractTable& table) {
    std::vector<int> out;
    for (const auto& c : table.columns) out.insert(out.end(), c.begin(), c.end());
    return out;
}

}  // namespace caseroll
