#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/scene/geometry.hpp"

namespace caseroll::sdl {

inline std::uint8_t colorByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// RGBA, 8 bits each, red in the top byte.
inline std::uint32_t packColor(const Color& c) {
    return (std::uint32_t{colorByte(c.r)} << 24) | (std::uint32_t{colorByte(c.g)} << 16) |
           (std::uint32_t{colorByte(c.b)} << 8) | std::uint32_t{colorByte(c.a)};
}

}  // namespace caseroll::sdl
