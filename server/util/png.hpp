#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace caseroll::server {

// An 8-bit RGB picture, rows top to bottom, three bytes per pixel.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The PNG file bytes of the picture (zlib-compressed, no filtering).
Result<std::string> encodePng(const RgbImage& image);

}  // namespace caseroll::server
