#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace caseroll {

// A colour as red, green, blue and opacity fractions.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

struct RarityClass {
    int index;  // position of the class's strip-cell template
    std::string_view type;
    std::string_view pool;  // field of WScript
    std::string_view glowUp, glowDown;
    std::string_view filterLabel;
    Rgba filterColor;
    int filterNumber;
};

inline constexpr std::array<RarityClass, 6> kRarities{{
    {0, "simple", "simpleW", "upSimple", "downSimple", "Common", {0.5f, 0.5f, 0.5f, 1}, 1},
    {1, "aqua", "aquaW", "upAqua", "downAqua", "Uncommon", {0, 1, 1, 1}, 2},
    {2, "blue", "blueW", "upBlue", "downBlue", "Rare", {0, 0, 1, 1}, 3},
    {3, "purple", "fioletW", "upPurple", "downPurple", "Epic", {1, 0, 1, 1}, 4},
    {4, "pink", "pinkW", "upPink", "downPink", "Legendary", {1, 0, 1, 1}, 5},
    {5, "red", "redW", "upRed", "downRed", "Arcane", {1, 0, 0, 1}, 6},
}};

// The class of a type string; other strings belong to none.
inline const RarityClass* rarityOf(std::string_view type) {
    for (const auto& r : kRarities)
        if (r.type == type) return &r;
    return nullptr;
}

}  // namespace caseroll
