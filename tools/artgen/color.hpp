#pragma once
#include <cairo.h>

#include <optional>
#include <string_view>

namespace caseroll::artgen {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

std::optional<Rgb> parse_hex(std::string_view text);
Rgb hex(unsigned value);  // 0xrrggbb
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);
Rgb darken(Rgb c, double t);
double luminance(Rgb c);

// Colour of a rarity name (`simple`, `aqua`, ...); grey for unknown names.
Rgb rarity_color(std::string_view rarity);

void set_color(cairo_t* cr, Rgb c, double alpha = 1.0);
// Makes `pattern` the source and gives up our reference to it.
void use_pattern(cairo_t* cr, cairo_pattern_t* pattern);
void add_stop(cairo_pattern_t* p, double offset, Rgb c, double alpha = 1.0);
// Makes a top-to-bottom gradient between y0 and y1 the source.
void vertical(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);

}  // namespace caseroll::artgen
