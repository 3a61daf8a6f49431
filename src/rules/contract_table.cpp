#include "rules/contract_table.hpp"

#include <array>
#include <span>

#include "platform/random/random.hpp"

namespace caseroll {

namespace {

constexpr std::array kSimple{4, 5, 6, 7, 40, 41, 42, 43, 76, 77, 78, 79, 130, 131, 132, 133};
constexpr std::array kAqua{8, 9, 10, 11, 44, 45, 46, 47, 80, 81, 82, 83, 134, 135, 136, 137};
constexpr std::array kBlue{12, 13, 14, 48, 49, 50, 84, 85, 86, 112};
constexpr std::array kPurple{15, 16, 17, 51, 52, 53, 87, 88, 89, 114};
constexpr std::array kPink{18, 19, 32, 33, 34,  35,  54,  55,  68,  69,
                           70, 71, 90, 91, 104, 105, 106, 107, 116, 144};
// StatTrack pink has a column of its own; StatTrack blue and purple use the plain ones.
constexpr std::array kPinkStatTrack{18, 19, 54, 55, 90, 91, 116};

// The column of ids for the rarity and state. "simple" and "aqua" have no StatTrack column:
// their StatTrack contracts draw from the plain one and give the result as StatTrack, so ten
// items are never consumed for nothing.
std::span<const int> column(std::string_view rarity, bool stattrack) {
    if (rarity == "simple") return kSimple;
    if (rarity == "aqua") return kAqua;
    if (rarity == "blue") return kBlue;
    if (rarity == "purple") return kPurple;
    if (rarity == "pink") return stattrack ? std::span<const int>(kPinkStatTrack) : kPink;
    return {};
}

}  // namespace

int contractDrawRange(std::string_view rarity, bool stattrack) {
    return static_cast<int>(column(rarity, stattrack).size());
}

std::optional<ContractResult> contractRow(std::string_view rarity, bool stattrack, int b) {
    const auto ids = column(rarity, stattrack);
    if (b < 0 || static_cast<std::size_t>(b) >= ids.size()) return std::nullopt;
    return ContractResult{ids[static_cast<std::size_t>(b)], stattrack};
}

std::optional<ContractResult> drawContract(std::string_view rarity, bool stattrack,
                                           Random& random) {
    const int n = contractDrawRange(rarity, stattrack);
    if (n == 0) return std::nullopt;
    return contractRow(rarity, stattrack, random.range(0, n));
}

std::optional<ContractResult> drawContract(std::string_view rarity, bool stattrack,
                                           const fair::Bytes32& rollSeed) {
    const int n = contractDrawRange(rarity, stattrack);
    if (n == 0) return std::nullopt;
    fair::Stream stream(rollSeed);
    return contractRow(rarity, stattrack, stream.below(n));
}

std::string contractColumn(std::string_view rarity, bool stattrack) {
    return std::string(rarity) + (stattrack ? "*" : "");
}

std::optional<std::pair<std::string, bool>> parseContractColumn(std::string_view column) {
    const bool stattrack = !column.empty() && column.back() == '*';
    if (stattrack) column.remove_suffix(1);
    if (contractDrawRange(column, stattrack) == 0) return std::nullopt;
    return std::pair{std::string(column), stattrack};
}

std::vector<int> contractResultIds() {
    std::vector<int> out;
    for (std::span<const int> c :
         {std::span<const int>(kSimple), std::span<const int>(kAqua), std::span<const int>(kBlue),
          std::span<const int>(kPurple), std::span<const int>(kPink),
          std::span<const int>(kPinkStatTrack)})
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

}  // namespace caseroll
