#include "metal.hpp"

namespace caseroll::artgen {

Metal bronze() { return {hex(0xf3b984), hex(0xb8733a), hex(0x5a2f12)}; }
Metal silver() { return {hex(0xf6f9fc), hex(0xaab4bf), hex(0x545e6a)}; }
Metal gold() { return {hex(0xfff2a8), hex(0xe2a823), hex(0x7a4c06)}; }
Metal emerald() { return {hex(0x9df7dc), hex(0x1fae8e), hex(0x0a4a3d)}; }
Metal platinum() { return {hex(0xf4fcff), hex(0xa3c9e0), hex(0x476b83)}; }
Metal diamond() { return {hex(0xeafcff), hex(0x58cdfc), hex(0x1a58a6)}; }

void metal_fill(cairo_t* cr, const Metal& m, double x0, double y0, double x1, double y1, double outline) {
    cairo_path_t* path = cairo_copy_path(cr);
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

}  // namespace caseroll::artgen
