// Panels, cards, buttons, strip cells, the strip marker and progress bars.
#include <array>
#include <string_view>

#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

// Flat enough to stretch: colour changes live in the corners and borders.
Canvas panel() {
    Canvas c = make_canvas(256, 256);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 3, 3, 250, 250, 26);
    // Opaque: a dialog must not let the texts of the screen behind it show through.
    vertical(cr, 3, 253, hex(0x1f2238), hex(0x171929));
    cairo_fill_preserve(cr);
    set_color(cr, hex(0x3d4270));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Inset by 4 px with the radius cut from 26 to 22, so the faint inner line runs parallel to
    // the outer one round the corners.
    rounded_rect(cr, 7, 7, 242, 242, 22);
    set_color(cr, {1, 1, 1}, 0.06);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return c;
}

Canvas card() {
    Canvas c = make_canvas(256, 320);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 3, 3, 250, 314, 20);
    vertical(cr, 3, 317, hex(0x2c3052), hex(0x191b2e));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // Clipping with preserve leaves the outline in place for the border. The path survives the
    // restore while the clip does not, so the glow is trimmed but the stroke keeps its full width.
    cairo_clip_preserve(cr);
    cairo_pattern_t* g = cairo_pattern_create_radial(128, 40, 10, 128, 60, 220);
    add_stop(g, 0, hex(0x6c76c9), 0.22);
    add_stop(g, 1, hex(0x6c76c9), 0);
    use_pattern(cr, g);
    cairo_paint(cr);
    cairo_restore(cr);
    set_color(cr, hex(0x4a5088));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A thin light line just inside the top edge, ending short of the rounded corners.
    cairo_move_to(cr, 24, 5);
    cairo_line_to(cr, 232, 5);
    set_color(cr, {1, 1, 1}, 0.18);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return c;
}

Canvas button(Rgb top, Rgb bottom, bool pressed) {
    Canvas c = make_canvas(320, 96);
    cairo_t* cr = c.cr.get();
    // Released, the face spans y 2 to 86 and the lip shows 8 px below it. Pressed, the face spans
    // 8 to 86 and 2 px of lip remain. The lower edge of the face stays put while the top sinks by
    // 6, which is also the height taken off below.
    const double lip = pressed ? 2 : 8;
    const double y = pressed ? 8 : 2;
    // Darker lip under the face gives the button its height.
    rounded_rect(cr, 4, y + lip, 312, 84 - (pressed ? 6 : 0), 22);
    set_color(cr, darken(bottom, 0.5));
    cairo_fill(cr);
    rounded_rect(cr, 4, y, 312, 84 - (pressed ? 6 : 0), 22);
    vertical(cr, y, y + 84, pressed ? darken(top, 0.15) : top,
             pressed ? darken(bottom, 0.15) : bottom);
    cairo_fill_preserve(cr);
    set_color(cr, darken(bottom, 0.55));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Gloss over the upper half.
    rounded_rect(cr, 12, y + 5, 296, 34, 16);
    // The gloss is tied to y, so it moves down with the pressed face, and it is weaker there.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + 5, 0, y + 39);
    add_stop(g, 0, {1, 1, 1}, pressed ? 0.18 : 0.42);
    add_stop(g, 1, {1, 1, 1}, 0.04);
    use_pattern(cr, g);
    cairo_fill(cr);
    return c;
}

Canvas cell(Rgb rarity) {
    Canvas c = make_canvas(200, 150);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 2, 2, 196, 146, 10);
    // Kept for the border, since clipping to the preserved path will consume it. It must be
    // destroyed after it is appended again.
    cairo_path_t* outline = cairo_copy_path(cr);
    vertical(cr, 2, 148, hex(0x1c1e2e), mix(hex(0x1c1e2e), rarity, 0.28));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // Rarity coloured light from the middle of the bottom edge, strongest right behind the bar.
    cairo_pattern_t* g = cairo_pattern_create_radial(100, 150, 5, 100, 150, 120);
    add_stop(g, 0, rarity, 0.45);
    add_stop(g, 1, rarity, 0);
    use_pattern(cr, g);
    cairo_paint(cr);
    // The bar runs down to y 150 although the cell ends at 148; the clip trims it to the rounded
    // bottom corners.
    cairo_rectangle(cr, 0, 138, 200, 12);
    vertical(cr, 138, 150, lighten(rarity, 0.25), darken(rarity, 0.15));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 138, 200, 2);
    set_color(cr, {1, 1, 1}, 0.45);
    cairo_fill(cr);
    cairo_restore(cr);
    // The border goes on after the restore, so it lies over the ends of the bar and is not cut by
    // the clip.
    cairo_append_path(cr, outline);
    cairo_path_destroy(outline);
    set_color(cr, mix(hex(0x2e3250), rarity, 0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return c;
}

Canvas marker() {
    Canvas c = make_canvas(24, 200);
    cairo_t* cr = c.cr.get();
    const Rgb gold = hex(0xffcc33);
    // A soft glow 12 px wide, transparent at both sides and strongest at x 12, the axis shared by
    // the thin line and the arrowheads.
    cairo_rectangle(cr, 6, 0, 12, 200);
    cairo_pattern_t* g = cairo_pattern_create_linear(6, 0, 18, 0);
    add_stop(g, 0, gold, 0);
    add_stop(g, 0.5, gold, 0.45);
    add_stop(g, 1, gold, 0);
    use_pattern(cr, g);
    cairo_fill(cr);
    // The line runs from y 8 to 192, so its ends disappear under the two triangles, whose tips are
    // at 16 and 184. They therefore have to be drawn after it.
    cairo_rectangle(cr, 10.5, 8, 3, 184);
    set_color(cr, lighten(gold, 0.3));
    cairo_fill(cr);
    polygon(cr, {{1, 1}, {23, 1}, {12, 16}});
    // Both triangles stay in one path, so a single fill and a single stroke finish them together.
    polygon(cr, {{1, 199}, {23, 199}, {12, 184}});
    set_color(cr, gold);
    cairo_fill_preserve(cr);
    set_color(cr, hex(0x7a5200));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    return c;
}

// Track and fill use the same size and outline, so one can lie exactly over the other. Changing
// the shape for one state alone would break that match.
Canvas progress(bool fill) {
    Canvas c = make_canvas(512, 32);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 1, 1, 510, 30, 15);
    if (fill) {
        vertical(cr, 1, 31, hex(0xffd54a), hex(0xf08a1c));
        cairo_fill_preserve(cr);
        set_color(cr, hex(0x8a4a00));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // A light strip inside the upper half, clear of the rounded ends.
        rounded_rect(cr, 8, 4, 496, 10, 5);
        set_color(cr, {1, 1, 1}, 0.4);
        cairo_fill(cr);
    } else {
        vertical(cr, 1, 31, hex(0x0d0e18), hex(0x1b1d2d));
        cairo_fill_preserve(cr);
        set_color(cr, hex(0x3a3f63));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    return c;
}

// White, to be tinted: a caption's backing in whichever shade its colour reads best on.
Canvas plate() {
    Canvas c = make_canvas(128, 64);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 2, 2, 124, 60, 14);
    // The shades stay close to white and nearly neutral, so a tint decides the colour while the
    // slight gradient and the border remain visible.
    vertical(cr, 2, 62, {1, 1, 1}, hex(0xe4e6ee));
    cairo_fill_preserve(cr);
    set_color(cr, hex(0xb8bccb));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return c;
}

Canvas blocker() {
    // One flat colour throughout, so this tiny picture can be stretched to any size without
    // visible change.
    Canvas c = make_canvas(16, 16);
    cairo_set_source_rgba(c.cr.get(), 0, 0, 0, 0.62);
    cairo_paint(c.cr.get());
    return c;
}

}  // namespace

std::vector<Picture> ui_widgets() {
    std::vector<Picture> out{
        {"panel", panel},
        {"card", card},
        {"button", [] { return button(hex(0x6b7bff), hex(0x3d43c9), false); }},
        {"button_pressed", [] { return button(hex(0x6b7bff), hex(0x3d43c9), true); }},
        {"button_green", [] { return button(hex(0x55e07a), hex(0x1f9a3e), false); }},
        {"button_red", [] { return button(hex(0xff6b6b), hex(0xb8262f), false); }},
        {"marker", marker},
        {"progress_bg", [] { return progress(false); }},
        {"progress_fill", [] { return progress(true); }},
        {"blocker", blocker},
        {"plate", plate},
    };
    // Each entry supplies both the picture name and the colour: simple gives cell_simple, drawn in
    // rarity_color("simple").
    constexpr std::array<std::string_view, 6> rarities{"simple", "aqua", "blue",
                                                       "purple", "pink", "red"};
    for (std::string_view r : rarities) {
        // The colour is looked up here and copied into the lambda, which then needs neither the
        // loop variable nor the array.
        const Rgb c = rarity_color(r);
        out.push_back({"cell_" + std::string(r), [c] { return cell(c); }});
    }
    return out;
}

}  // namespace caseroll::artgen
