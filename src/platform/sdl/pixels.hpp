#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/geometry.hpp"
#include "platform/util/result.hpp"

namespace caseroll::sdl {

// An RGBA picture in memory, 8 bits a channel, rows top to bottom.
struct Pixels {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;

    struct Rgba {
        std::uint8_t r, g, b, a;
    };
    Rgba at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)) *
                              4;
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// The part of p inside r (in pixels, rounded outward), clamped to p.
Pixels cropped(const Pixels& p, const Rect& r);

Result<Pixels> readPng(const std::string& path);
Status writePng(const Pixels& p, const std::string& path);

}  // namespace caseroll::sdl
