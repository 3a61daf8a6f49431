/*
 * Declares the art descriptions of items and cases and the two loaders that fill them from JSON;
 * either loader returns the full list or an error.
 */
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "../common/result.hpp"
#include "color.hpp"

namespace caseroll::artgen {

enum class Shape { Blade, Pistol, Rifle, Smg, Shotgun, Sniper, Gloves, Axe, Bow, Hammer };
enum class Pattern { Solid, Stripes, Camo, Flame, Dots, Waves, Hex, Marble, Circuit, Stars };

struct ItemArt {
    std::string sprite;  // SpriteName, also the file name
    // Comes from the JSON field "type" and may be empty, as the loader doesn't check it.
    std::string rarity;
    Shape shape = Shape::Blade;
    Pattern pattern = Pattern::Solid;
    Rgb primary;
    Rgb secondary;
};

struct CaseArt {
    int number = 0;
    std::string picture;
};

tools::Result<std::vector<ItemArt>> load_catalogue(const std::filesystem::path& file);
tools::Result<std::vector<CaseArt>> load_cases(const std::filesystem::path& file);

}  // namespace caseroll::artgen
