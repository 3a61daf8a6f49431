#pragma once

#include <array>
#include <string_view>

// The roll's draw per strip cell, as constants that need nothing else: the roll, the odds
// panel and the server's expected counts all read them here, so the chances shown are the
// chances rolled.
namespace caseroll::cellodds {

// Every cell draws a whole number a from 0 to kDraws - 1 and takes the first class whose
// upper bound (inclusive) is at least a.
inline constexpr int kDraws = 1000;

struct CellClass {
    std::string_view rarity;
    int upTo;
    // Whether the class's cells are StatTrack items; the strip's cell templates carry the same
    // marks (a scene test holds them together).
    bool statTrack;
};

inline constexpr std::array<CellClass, 3> kClasses{
    {{"purple", 900, false}, {"pink", 998, false}, {"red", 999, true}}};

// How many pictures of each class's pool a case draws from: purple, pink, red.
inline constexpr int kCases = 4;
inline constexpr int kPoolDraw[kCases][3] = {{5, 3, 2}, {4, 3, 2}, {4, 4, 2}, {4, 2, 2}};

// The class a draw falls in.
constexpr int classOfDraw(int a) {
    for (int c = 0; c < static_cast<int>(kClasses.size()); ++c)
        if (a <= kClasses[static_cast<std::size_t>(c)].upTo) return c;
    return static_cast<int>(kClasses.size()) - 1;
}

// How many of the kDraws outcomes give class c.
constexpr int drawsOfClass(int c) {
    const int below = c == 0 ? -1 : kClasses[static_cast<std::size_t>(c - 1)].upTo;
    return kClasses[static_cast<std::size_t>(c)].upTo - below;
}

// The chance per cell of class c.
constexpr double classChance(int c) {
    return static_cast<double>(drawsOfClass(c)) / kDraws;
}

// The class index of a rarity type string, or -1 for one the cases never roll.
constexpr int classOfRarity(std::string_view rarity) {
    for (int c = 0; c < static_cast<int>(kClasses.size()); ++c)
        if (kClasses[static_cast<std::size_t>(c)].rarity == rarity) return c;
    return -1;
}

constexpr bool rolledCase(int caseNumber) {
    return caseNumber >= 0 && caseNumber < kCases;
}

static_assert(drawsOfClass(0) + drawsOfClass(1) + drawsOfClass(2) == kDraws);

}  // namespace caseroll::cellodds
