/*
 * Crops, loads and saves RGBA pictures held in memory. Pixels are packed four bytes each with no
 * padding between rows, so copies go row by row where the other side has a different row length.
 * Loading and saving go through SDL surfaces and return SDL's failures as an Error.
 */
#include "platform/sdl/pixels.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL_image.h>

#include "platform/sdl/sdl_handles.hpp"

namespace caseroll::sdl {

Pixels cropped(const Pixels& p, const Rect& r) {
    const int l = std::clamp(static_cast<int>(std::floor(r.left())), 0, p.w);
    const int t = std::clamp(static_cast<int>(std::floor(r.top())), 0, p.h);
    // The lower bound is l, so the width cannot go negative: a span from 2.3 to 5.1 gives columns
    // 2 to 5, and a rectangle wholly outside gives an empty picture.
    const int rr = std::clamp(static_cast<int>(std::ceil(r.right())), l, p.w);
    const int b = std::clamp(static_cast<int>(std::ceil(r.bottom())), t, p.h);
    Pixels out;
    out.w = rr - l;
    out.h = b - t;
    out.rgba.resize(static_cast<std::size_t>(out.w) * static_cast<std::size_t>(out.h) * 4);
    for (int y = 0; y < out.h; ++y)
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * out.w * 4,
                    p.rgba.data() + (static_cast<std::size_t>(t + y) * p.w + l) * 4,
                    static_cast<std::size_t>(out.w) * 4);
    return out;
}

Result<Pixels> readPng(const std::string& path) {
    SurfacePtr loaded(IMG_Load(path.c_str()));
    if (!loaded) return Error{"cannot read " + path + ": " + IMG_GetError()};
    // Whatever format was loaded, the bytes come out as R, G, B, A in that order on any machine.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) return Error{"cannot convert " + path + ": " + SDL_GetError()};
    Pixels p;
    p.w = rgba->w;
    p.h = rgba->h;
    p.rgba.resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h) * 4);
    const auto* src = static_cast<const std::uint8_t*>(rgba->pixels);
    // Surface rows may be padded, so the source steps by pitch and the target by w * 4.
    for (int y = 0; y < p.h; ++y)
        std::memcpy(&p.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.w) * 4],
                    src + static_cast<std::ptrdiff_t>(y) * rgba->pitch,
                    static_cast<std::size_t>(p.w) * 4);
    return p;
}

Status writePng(const Pixels& p, const std::string& path) {
    if (p.w <= 0 || p.h <= 0) return Error{"nothing to save in " + path};
    // The surface borrows the pixels without copying them, so p.rgba must hold w * h * 4 bytes and
    // stay alive until the save ends.
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(p.rgba.data()), p.w,
                                                    p.h, 32, p.w * 4, SDL_PIXELFORMAT_RGBA32));
    if (!s) return Error{std::string("cannot wrap pixels: ") + SDL_GetError()};
    if (IMG_SavePNG(s.get(), path.c_str()) != 0)
        return Error{"cannot write " + path + ": " + IMG_GetError()};
    return Ok{};
}

}  // namespace caseroll::sdl
