// Coin, background, arrows, close button and the glow line.
#include <cmath>

#include "metal.hpp"
#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

Canvas coin() {
    Canvas c = make_canvas(64, 64);
    cairo_t* cr = c.cr.get();
    const Metal m = gold();
    // The dark disc sits 2 px below the metal one, so a thin crescent shows under the coin as its
    // thickness.
    circle(cr, {32, 33}, 29);
    set_color(cr, darken(m.dark, 0.2));
    cairo_fill(cr);
    circle(cr, {32, 31}, 29);
    metal_fill(cr, m, 3, 2, 61, 60, 2.5);
    circle(cr, {32, 31}, 21);
    // The inner face gets lighter towards the bottom, which makes it look pressed in rather than
    // domed.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 10, 0, 52);
    add_stop(g, 0, m.base);
    add_stop(g, 1, lighten(m.base, 0.25));
    use_pattern(cr, g);
    cairo_fill_preserve(cr);
    set_color(cr, m.dark, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A dark star 1 px lower, drawn first, gives the light star a lower edge.
    star(cr, {32, 32}, 5, 13, 5.5, 0);
    set_color(cr, darken(m.dark, 0.1), 0.55);
    cairo_fill(cr);
    star(cr, {32, 31}, 5, 13, 5.5, 0);
    set_color(cr, m.light);
    cairo_fill(cr);
    // Open curve along the upper left, stroked as a highlight over the finished coin.
    cairo_move_to(cr, 14, 20);
    cairo_curve_to(cr, 18, 12, 26, 8, 34, 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return c;
}

Canvas background() {
    Canvas c = make_canvas(1920, 1080);
    cairo_t* cr = c.cr.get();
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 600, 1080);
    add_stop(g, 0, hex(0x1d1646));
    add_stop(g, 0.55, hex(0x121232));
    add_stop(g, 1, hex(0x0a0b1e));
    use_pattern(cr, g);
    cairo_paint(cr);
    // A violet glow high on the screen, laid over the base gradient and fading out to nothing at
    // its outer circle.
    cairo_pattern_t* h = cairo_pattern_create_radial(960, 200, 50, 960, 300, 1100);
    add_stop(h, 0, hex(0x6a3fd0), 0.28);
    add_stop(h, 1, hex(0x6a3fd0), 0);
    use_pattern(cr, h);
    cairo_paint(cr);
    // Faint diagonal stripes.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.022);
    // Each stripe shifts right by 1080 px over the full height, so a 45 degree slant. Starting at
    // -1080 is what covers the top left corner, because that stripe reaches the top at x 0.
    // Stripes are 20 px wide with 28 px between them.
    for (double x = -1080; x < 1920; x += 48) {
        polygon(cr, {{x, 1080}, {x + 20, 1080}, {x + 20 + 1080, 0}, {x + 1080, 0}});
        cairo_fill(cr);
    }
    // Darkens the edges last, over the stripes. It is clear up to 400 px from the centre; a corner
    // lies about 1101 px away and gets roughly 48% black.
    cairo_pattern_t* v = cairo_pattern_create_radial(960, 540, 400, 960, 540, 1200);
    add_stop(v, 0, {0, 0, 0}, 0);
    add_stop(v, 1, {0, 0, 0}, 0.55);
    use_pattern(cr, v);
    cairo_paint(cr);
    return c;
}

// Shared base for the arrow and close buttons. The face is centred on 48, 46 and the dark disc 4
// px lower forms its side, so glyphs should be centred on the face and not on the canvas.
void round_button(cairo_t* cr, Rgb top, Rgb bottom) {
    circle(cr, {48, 50}, 42);
    set_color(cr, darken(bottom, 0.55));
    cairo_fill(cr);
    circle(cr, {48, 46}, 42);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 88);
    add_stop(g, 0, top);
    add_stop(g, 1, bottom);
    use_pattern(cr, g);
    cairo_fill_preserve(cr);
    set_color(cr, darken(bottom, 0.6));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, 48, 26);
    // The flattened circle covers about y 9.5 to 42.5, in step with the gloss gradient from 10 to
    // 42.
    cairo_scale(cr, 1, 0.55);
    circle(cr, {0, 0}, 30);
    cairo_restore(cr);
    cairo_pattern_t* gl = cairo_pattern_create_linear(0, 10, 0, 42);
    add_stop(gl, 0, {1, 1, 1}, 0.4);
    add_stop(gl, 1, {1, 1, 1}, 0.02);
    use_pattern(cr, gl);
    cairo_fill(cr);
}

// Strokes the current path as a white glyph with a dark rim.
void glyph(cairo_t* cr, double width) {
    // Stroking clears the path, so a copy is needed for the second pass. The caller has to build
    // the path first, and it is used up on return.
    cairo_path_t* p = cairo_copy_path(cr);
    // Six extra pixels leave a dark rim of 3 px on either side of the white stroke.
    cairo_set_line_width(cr, width + 6);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.1, 0.85);
    cairo_stroke(cr);
    cairo_append_path(cr, p);
    cairo_path_destroy(p);
    cairo_set_line_width(cr, width);
    cairo_set_source_rgb(cr, 0.97, 0.97, 1.0);
    cairo_stroke(cr);
}

Canvas arrow(bool right) {
    Canvas c = make_canvas(96, 96);
    cairo_t* cr = c.cr.get();
    round_button(cr, hex(0x5d6bff), hex(0x3035a8));
    // The sign mirrors the chevron about x 48: to the right it runs from 39 to 60, to the left
    // from 57 to 36.
    const double s = right ? 1 : -1;
    cairo_move_to(cr, 48 - s * 9, 26);
    cairo_line_to(cr, 48 + s * 12, 46);
    cairo_line_to(cr, 48 - s * 9, 66);
    glyph(cr, 11);
    return c;
}

Canvas close_button() {
    Canvas c = make_canvas(96, 96);
    cairo_t* cr = c.cr.get();
    round_button(cr, hex(0xff6b6b), hex(0xb0232c));
    // Two separate lines crossing at 48, 46, the centre of the button face.
    cairo_move_to(cr, 32, 30);
    cairo_line_to(cr, 64, 62);
    cairo_move_to(cr, 64, 30);
    cairo_line_to(cr, 32, 62);
    glyph(cr, 10);
    return c;
}

// White so the layout can tint it; fades out at both ends.
Canvas glow_line() {
    Canvas c = make_canvas(1920, 8);
    // Cairo needs pending drawing flushed before its pixels are touched directly, and marked dirty
    // afterwards so it does not use stale contents.
    cairo_surface_flush(c.surface.get());
    unsigned char* data = cairo_image_surface_get_data(c.surface.get());
    // Rows may be padded, so the step between them is the stride and not width times four.
    const int stride = cairo_image_surface_get_stride(c.surface.get());
    for (int y = 0; y < 8; ++y) {
        // A bell curve centred between rows 3 and 4: these two get about 95% strength, rows 0 and
        // 7 about 8%.
        const double dy = (y - 3.5) / 2.2;
        const double vy = std::exp(-dy * dy);
        for (int x = 0; x < 1920; ++x) {
            // Distance from the middle, at most 959.5 / 960. It stays below 1, so the base given
            // to pow is never negative.
            const double t = std::abs(x - 959.5) / 960.0;
            const double a = vy * std::pow(1 - t, 1.6);
            const auto v = static_cast<unsigned char>(std::lround(a * 255));
            unsigned char* px = data + y * stride + x * 4;
            // Cairo stores colour premultiplied by alpha, so white at opacity v has v in all four
            // bytes. That also makes the byte order irrelevant.
            px[0] = px[1] = px[2] = px[3] = v;
        }
    }
    cairo_surface_mark_dirty(c.surface.get());
    return c;
}

}  // namespace

std::vector<Picture> ui_misc() {
    return {
        {"coin", coin},
        {"background", background},
        {"arrow_left", [] { return arrow(false); }},
        {"arrow_right", [] { return arrow(true); }},
        {"close", close_button},
        {"glow_line", glow_line},
    };
}

}  // namespace caseroll::artgen
