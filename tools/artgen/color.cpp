/*
 * Does the colour arithmetic and sets up Cairo sources for the drawing code. Text and 24-bit
 * values become channels from 0 to 1, and mix is the base of lighten and darken. A gradient gets
 * its stops first and is then handed to use_pattern, after which the caller must not touch it.
 */
#include "color.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace caseroll::artgen {

namespace {
int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<Rgb> parse_hex(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return std::nullopt;
    unsigned value = 0;
    for (char c : text.substr(1)) {
        const int d = hex_digit(c);
        if (d < 0) return std::nullopt;
        // Six digits shift in one at a time, so #ff8000 ends as 0xff8000, which hex splits into 1,
        // about 0.502 and 0.
        value = value * 16 + static_cast<unsigned>(d);
    }
    return hex(value);
}

Rgb hex(unsigned value) {
    return {((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0, (value & 0xff) / 255.0};
}

// t isn't clamped: 0 gives a, 1 gives b, and values outside that range go past the ends.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb lighten(Rgb c, double t) {
    return mix(c, {1, 1, 1}, t);
}
Rgb darken(Rgb c, double t) {
    return mix(c, {0, 0, 0}, t);
}

double luminance(Rgb c) {
    return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

Rgb rarity_color(std::string_view rarity) {
    static constexpr std::array<std::pair<std::string_view, unsigned>, 6> table{{
        {"simple", 0xb0b0b0},
        {"aqua", 0x5ec8ff},
        {"blue", 0x4b69ff},
        {"purple", 0x8847ff},
        {"pink", 0xd32ce6},
        {"red", 0xeb4b4b},
    }};
    const auto* it =
        std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.first == rarity; });
    return hex(it == table.end() ? 0xb0b0b0 : it->second);
}

void set_color(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void use_pattern(cairo_t* cr, cairo_pattern_t* pattern) {
    // Cairo takes its own reference here, so the destroy below drops just the caller's and the
    // pattern lives on as the source.
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha) {
    cairo_pattern_add_color_stop_rgba(p, offset, c.r, c.g, c.b, alpha);
}

void vertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    add_stop(g, 0, top, alpha);
    add_stop(g, 1, bottom, alpha);
    use_pattern(cr, g);
}

}  // namespace caseroll::artgen
