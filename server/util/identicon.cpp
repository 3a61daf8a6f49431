/*
 * Draws a small two-colour picture from the SHA-256 digest of an id. Digest bytes 0 and 1 choose
 * the hue, and bits of bytes 2 and 3 switch the cells of a grid on or off. The pixels are then
 * painted one by one from that grid, with a plain border around it.
 */
#include "util/identicon.hpp"

#include <cmath>

#include "util/crypto.hpp"

namespace caseroll::server {
namespace {

constexpr int kCells = 5;
constexpr int kMargin = 10;
// (120 - 2 * 10) / 5 gives cells 20 pixels wide, which fill the space between the margins exactly.
constexpr int kCell = (kIdenticonSize - 2 * kMargin) / kCells;

struct Rgb {
    std::uint8_t r, g, b;
};

// A saturated, mid-light colour from a hue in [0, 360).
Rgb fromHue(double hue) {
    const double s = 0.65, l = 0.5;
    const double c = (1 - std::fabs(2 * l - 1)) * s;
    const double x = c * (1 - std::fabs(std::fmod(hue / 60.0, 2.0) - 1));
    // c is 0.65 and m 0.175, so channels run from 45 to 210 and the colour stays distinct from the
    // 240 grey background.
    const double m = l - c / 2;
    double r = 0, g = 0, b = 0;
    if (hue < 60)
        r = c, g = x;
    else if (hue < 120)
        r = x, g = c;
    else if (hue < 180)
        g = c, b = x;
    else if (hue < 240)
        g = x, b = c;
    else if (hue < 300)
        r = x, b = c;
    else
        r = c, b = x;
    auto byte = [m](double v) { return static_cast<std::uint8_t>(std::lround((v + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

}  // namespace

RgbImage identicon(std::string_view accountId) {
    const Digest d = sha256(accountId);
    const Rgb fg = fromHue(((d[0] << 8) | d[1]) % 360);
    const Rgb bg{240, 240, 240};

    // Columns 0..2 come from the digest bits; columns 3 and 4 mirror 1 and 0.
    bool on[kCells][kCells]{};
    for (int row = 0; row < kCells; ++row)
        for (int col = 0; col < 3; ++col) {
            const int bit = row * 3 + col;
            // Bits 0 to 14 are used: row 2, column 2 is bit 8, the lowest bit of d[3].
            on[row][col] = (d[2 + bit / 8] >> (bit % 8)) & 1;
            on[row][kCells - 1 - col] = on[row][col];
        }

    RgbImage img{kIdenticonSize, kIdenticonSize, {}};
    img.pixels.resize(static_cast<std::size_t>(kIdenticonSize) * kIdenticonSize * 3);
    for (int y = 0; y < kIdenticonSize; ++y)
        for (int x = 0; x < kIdenticonSize; ++x) {
            const int cx = (x - kMargin) / kCell, cy = (y - kMargin) / kCell;
            // Division truncates toward zero, so x = 5 also gives cx = 0; the margin tests keep
            // such pixels out of the first cell. At x = 110, cx is 5 and falls outside.
            const bool inside = x >= kMargin && y >= kMargin && cx < kCells && cy < kCells;
            const Rgb c = inside && on[cy][cx] ? fg : bg;
            std::uint8_t* p = &img.pixels[(static_cast<std::size_t>(y) * kIdenticonSize + x) * 3];
            p[0] = c.r, p[1] = c.g, p[2] = c.b;
        }
    return img;
}

}  // namespace caseroll::server
