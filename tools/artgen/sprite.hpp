#pragma once
#include "canvas.hpp"
#include "catalogue.hpp"

namespace caseroll::artgen {

constexpr int kSpriteWidth = 256;
constexpr int kSpriteHeight = 192;
constexpr int kLargeScale = 3;

// The item picture: 256x192, or 768x576 with extra detail when `large`.
Canvas render_item(const ItemArt& item, bool large);

}  // namespace caseroll::artgen
