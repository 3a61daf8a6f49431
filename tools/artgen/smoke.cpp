// Rarity glow pictures: a soft elliptical glow broken up by smoky noise.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pictures.hpp"
#include "rng.hpp"

namespace caseroll::artgen {

namespace {

constexpr int kWidth = 768;
constexpr int kHeight = 288;

// Smooth value noise on an integer lattice, hashed from the coordinates.
double lattice(int x, int y, std::uint64_t seed) {
    // Going through uint32 gives negative coordinates a well-defined bit pattern before they are
    // multiplied, so the lattice continues across zero.
    std::uint64_t h =
        seed ^ (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) * 0x9e3779b97f4a7c15ull) ^
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(y)) * 0xc2b2ae3d27d4eb4full);
    // Keeps the top 53 bits and divides by 2^53, giving a value from 0 up to but not including 1.
    return static_cast<double>(Rng(h).next() >> 11) * (1.0 / 9007199254740992.0);
}

double value_noise(double x, double y, std::uint64_t seed) {
    // floor, unlike a plain cast, rounds negative input down, so fx and fy stay between 0 and 1
    // there too.
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const double fx = x - xi, fy = y - yi;
    // This easing has zero slope at 0 and 1, which hides the cell borders; 0.25 becomes about
    // 0.156.
    const double u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    const double a = lattice(xi, yi, seed), b = lattice(xi + 1, yi, seed);
    const double c = lattice(xi, yi + 1, seed), d = lattice(xi + 1, yi + 1, seed);
    return a + (b - a) * u + (c - a) * v + (a - b - c + d) * u * v;
}

// Five layers, each about twice as fine and half as strong, add up to less than 0.96875. Each has
// its own seed so the layers do not repeat one another.
double fbm(double x, double y, std::uint64_t seed) {
    double sum = 0, amp = 0.5;
    for (int o = 0; o < 5; ++o) {
        sum += amp * value_noise(x, y, seed + static_cast<std::uint64_t>(o));
        x *= 2.03;
        y *= 2.03;
        amp *= 0.5;
    }
    return sum;
}

}  // namespace

Canvas render_smoke(Rgb color, bool up) {
    Canvas c = make_canvas(kWidth, kHeight);
    cairo_surface_flush(c.surface.get());
    unsigned char* data = cairo_image_surface_get_data(c.surface.get());
    const int stride = cairo_image_surface_get_stride(c.surface.get());
    // The fixed seed gives every colour the same smoke shape, and the other direction is its exact
    // vertical mirror.
    const std::uint64_t seed = fnv1a("smoke");
    const Rgb core = mix(color, {1, 1, 1}, 0.45);
    for (int y = 0; y < kHeight; ++y) {
        const double fy = up ? y : kHeight - 1 - y;  // distance from the bright edge
        for (int x = 0; x < kWidth; ++x) {
            const double nx = x / 96.0, ny = fy / 96.0;
            // Domain warp makes the noise curl like smoke.
            const double wx = fbm(nx + 3.1, ny * 1.3, seed) * 1.6;
            const double wy = fbm(nx - 1.7, ny * 1.3 + 5.2, seed) * 1.6;
            // The offset of 17 keeps these layers clear of the warp's seeds, which run from seed
            // to seed + 4.
            const double smoke = fbm(nx + wx, ny * 1.4 + wy, seed + 17);
            const double dx = (x - kWidth / 2.0) / (kWidth * 0.42);
            const double dy = fy / (kHeight * 0.78);
            const double glow = std::exp(-(dx * dx + dy * dy) * 2.2);
            const double a =
                std::clamp(glow * (0.35 + 1.1 * smoke * smoke + 0.25 * glow), 0.0, 1.0);
            // The core colour appears only where glow exceeds about 0.43.
            const double hot = std::clamp(glow * glow * 1.1 - 0.2, 0.0, 1.0);
            const Rgb col = mix(color, core, hot);
            unsigned char* px = data + y * stride + x * 4;
            // Cairo expects colour already multiplied by alpha, in blue, green, red, alpha byte
            // order on little-endian machines.
            px[0] = static_cast<unsigned char>(std::lround(col.b * a * 255));
            px[1] = static_cast<unsigned char>(std::lround(col.g * a * 255));
            px[2] = static_cast<unsigned char>(std::lround(col.r * a * 255));
            px[3] = static_cast<unsigned char>(std::lround(a * 255));
        }
    }
    // Cairo must be told about pixels written behind its back, just as the flush was needed before
    // writing them.
    cairo_surface_mark_dirty(c.surface.get());
    return c;
}

}  // namespace caseroll::artgen
