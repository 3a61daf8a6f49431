/*
 * Supplies metal palettes and draws two kinds of shiny parts with Cairo. metal_fill paints
 * whatever path the caller has built, while gem builds its own from a centre and a radius. Both
 * lay down a gradient first and stroke lines over it, and both leave the current path empty.
 */
#include "metal.hpp"

#include <vector>

namespace caseroll::artgen {

Metal bronze() {
    return {hex(0xf3b984), hex(0xb8733a), hex(0x5a2f12)};
}
Metal silver() {
    return {hex(0xf6f9fc), hex(0xaab4bf), hex(0x545e6a)};
}
Metal gold() {
    return {hex(0xfff2a8), hex(0xe2a823), hex(0x7a4c06)};
}
Metal emerald() {
    return {hex(0x9df7dc), hex(0x1fae8e), hex(0x0a4a3d)};
}
Metal platinum() {
    return {hex(0xf4fcff), hex(0xa3c9e0), hex(0x476b83)};
}
Metal diamond() {
    return {hex(0xeafcff), hex(0x58cdfc), hex(0x1a58a6)};
}

void metal_fill(cairo_t* cr, const Metal& m, double x0, double y0, double x1, double y1,
                double outline) {
    // The bevel stroke uses up the current path and cairo_restore doesn't bring it back, so a copy
    // is kept for the outline.
    cairo_path_t* path = cairo_copy_path(cr);
    // The axis moves sideways by just 30% of the width, which tilts the bands: from x0 = 0 to x1 =
    // 100 it ends at x = 30.
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1 * 0.3 + x0 * 0.7, y1);
    add_stop(g, 0, m.light);
    add_stop(g, 0.38, m.base);
    add_stop(g, 0.52, m.dark);
    add_stop(g, 0.66, m.base);
    add_stop(g, 1, mix(m.base, m.light, 0.5));
    use_pattern(cr, g);
    cairo_fill_preserve(cr);
    // Inner bevel: a light rim just inside the edge.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // The clip hides the outer half of this stroke. With outline 10 it is 16 wide and shows 8
    // inside; the outline then covers 5 of those, leaving a rim of 3.
    cairo_set_line_width(cr, outline * 1.6);
    set_color(cr, m.light, 0.55);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_append_path(cr, path);
    cairo_set_line_width(cr, outline);
    set_color(cr, darken(m.dark, 0.55));
    cairo_stroke(cr);
    cairo_path_destroy(path);
}

// The shape is 2r wide and reaches from 0.8r above c to r below it. With r = 100 the widest points
// lie 35 above the centre.
void gem(cairo_t* cr, Pt c, double r, Rgb colour) {
    const std::vector<Pt> outline{{c.x - r, c.y - r * 0.35},
                                  {c.x - r * 0.55, c.y - r * 0.8},
                                  {c.x + r * 0.55, c.y - r * 0.8},
                                  {c.x + r, c.y - r * 0.35},
                                  {c.x, c.y + r}};
    polygon(cr, outline);
    cairo_pattern_t* g = cairo_pattern_create_linear(c.x - r, c.y - r, c.x + r, c.y + r);
    add_stop(g, 0, lighten(colour, 0.7));
    add_stop(g, 0.5, colour);
    add_stop(g, 1, darken(colour, 0.5));
    use_pattern(cr, g);
    cairo_fill_preserve(cr);
    set_color(cr, darken(colour, 0.75));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Facets.
    polyline(cr, {{c.x - r, c.y - r * 0.35}, {c.x + r, c.y - r * 0.35}});
    polyline(cr, {{c.x - r * 0.55, c.y - r * 0.8},
                  {c.x - r * 0.3, c.y - r * 0.35},
                  {c.x, c.y + r},
                  {c.x + r * 0.3, c.y - r * 0.35},
                  {c.x + r * 0.55, c.y - r * 0.8}});
    polyline(
        cr,
        {{c.x - r * 0.3, c.y - r * 0.35}, {c.x, c.y - r * 0.8}, {c.x + r * 0.3, c.y - r * 0.35}});
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_set_line_width(cr, 1.6);
    // One stroke draws the three facet lines together, as they have been gathering in the path
    // since the outline was stroked.
    cairo_stroke(cr);
    polygon(cr, {{c.x - r * 0.5, c.y - r * 0.7},
                 {c.x - r * 0.15, c.y - r * 0.7},
                 {c.x - r * 0.35, c.y - r * 0.4}});
    cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
    cairo_fill(cr);
}

}  // namespace caseroll::artgen
