// The house advertisements: caseroll advertising itself with its own strip, cases and coins.
#include <array>
#include <string_view>

#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

constexpr std::array<std::string_view, 6> kRarities{"simple", "aqua", "blue",
                                                    "purple", "pink", "red"};

// A case picture drawn into the rectangle.
void paste_case(cairo_t* cr, int scheme, double x, double y, double w) {
    Canvas c = render_case(scheme);
    const double s = w / c.width;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_set_source_surface(cr, c.surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

// The roulette strip: cells of every rarity with the gold marker over the middle one.
void strip(cairo_t* cr, double x, double y, double cell, double gap, int cells) {
    for (int i = 0; i < cells; ++i) {
        const Rgb c = rarity_color(kRarities[(i * 5 + 2) % kRarities.size()]);
        const double cx = x + i * (cell + gap);
        rounded_rect(cr, cx, y, cell, cell * 0.75, cell * 0.08);
        vertical(cr, y, y + cell * 0.75, lighten(c, 0.15), darken(c, 0.45));
        cairo_fill(cr);
    }
    const double mid = x + (cells / 2) * (cell + gap) + cell / 2;
    rounded_rect(cr, mid - cell * 0.04, y - cell * 0.12, cell * 0.08, cell * 0.99, cell * 0.04);
    set_color(cr, hex(0xffd166));
    cairo_fill(cr);
}

void coin(cairo_t* cr, Pt c, double r) {
    circle(cr, c, r);
    set_color(cr, hex(0xffd166));
    cairo_fill_preserve(cr);
    set_color(cr, hex(0xb8860b));
    cairo_set_line_width(cr, r * 0.12);
    cairo_stroke(cr);
    circle(cr, c, r * 0.62);
    set_color(cr, hex(0xe0a800));
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
}

// A small strip for the corner under the side menu: a case, the name's room, a coin.
Canvas banner() {
    Canvas c = make_canvas(488, 96);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 2, 2, 484, 92, 18);
    vertical(cr, 2, 94, hex(0x3a2a6e), hex(0x1a1630));
    cairo_fill_preserve(cr);
    set_color(cr, hex(0xffd166), 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    paste_case(cr, 1, 10, 10, 96);
    coin(cr, {440, 48}, 28);
    return c;
}

Canvas poster() {
    Canvas c = make_canvas(1920, 1080);
    cairo_t* cr = c.cr.get();
    cairo_pattern_t* g = cairo_pattern_create_radial(960, 420, 60, 960, 540, 1200);
    add_stop(g, 0, hex(0x4b2f8f));
    add_stop(g, 0.55, hex(0x1d1840));
    add_stop(g, 1, hex(0x0c0b18));
    use_pattern(cr, g);
    cairo_paint(cr);
    // Rays behind the cases, as if light came out of an opened one.
    for (int i = 0; i < 18; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 960, 700);
        cairo_rotate(cr, i * 3.14159265 / 9);
        polygon(cr, {{0, 0}, {-70, -1100}, {70, -1100}});
        set_color(cr, hex(0xffd166), 0.045);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    strip(cr, 150, 470, 200, 24, 7);
    paste_case(cr, 0, 200, 690, 330);
    paste_case(cr, 2, 795, 660, 330);
    paste_case(cr, 3, 1390, 690, 330);
    for (const Pt p : {Pt{120, 120}, Pt{1800, 240}, Pt{90, 900}, Pt{1830, 880}}) coin(cr, p, 44);
    return c;
}

}  // namespace

std::vector<Picture> ui_ads() {
    return {{"ad_banner", banner}, {"ad_poster", poster}};
}

}  // namespace caseroll::artgen
