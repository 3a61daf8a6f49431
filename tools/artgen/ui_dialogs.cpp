// Dialog window, player avatar, dropdown field and the search glyph.
#include "metal.hpp"
#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

// Like panel, stretchable: the title band and its gold rule only vary vertically and sit
// inside the top 80 px, so a 9-slice with that top border keeps them intact.
Canvas window() {
    Canvas c = make_canvas(720, 480);
    cairo_t* cr = c.cr.get();
    // The band ends at y 66 and its shadow at y 76, so everything that changes here stays above
    // the 80 px slice border. Raising this value by more than 4 pushes the shadow into the part
    // that stretches.
    constexpr double band = 66;
    rounded_rect(cr, 3, 3, 714, 474, 28);
    vertical(cr, 3, 477, hex(0x1f2238), hex(0x161827), 0.97);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // The clip uses the rounded outline that the fill before it preserved. Without it the square
    // band, its shadow and the gold rule would stick out past the rounded corners.
    cairo_clip(cr);
    cairo_rectangle(cr, 0, 0, 720, band);
    vertical(cr, 3, band, hex(0x5a46c4), hex(0x2c2572));
    cairo_fill(cr);
    // Gloss on the upper part of the band, from y 7 to 35, fading from 30% to 3% white.
    rounded_rect(cr, 12, 7, 696, 28, 14);
    cairo_pattern_t* gl = cairo_pattern_create_linear(0, 7, 0, 35);
    add_stop(gl, 0, {1, 1, 1}, 0.3);
    add_stop(gl, 1, {1, 1, 1}, 0.03);
    use_pattern(cr, gl);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, band + 2, 720, 8);
    vertical(cr, band + 2, band + 10, {0, 0, 0}, {0, 0, 0}, 0.3);
    cairo_fill(cr);
    // Drawn after the shadow, so the gold rule covers its first half pixel and looks raised above
    // the body.
    cairo_rectangle(cr, 0, band, 720, 2.5);
    vertical(cr, band, band + 2.5, hex(0xffe27a), hex(0xd99a1c));
    cairo_fill(cr);
    cairo_restore(cr);
    // Clipping used up the first outline, so it is built again here. Stroking after the restore
    // also keeps the outer half of the border, which the clip would have cut off.
    rounded_rect(cr, 3, 3, 714, 474, 28);
    set_color(cr, hex(0x3d4270));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    rounded_rect(cr, 7, 7, 706, 466, 24);
    set_color(cr, hex(0xffcc33), 0.22);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return c;
}

// Only adds head and shoulders to the current path; the caller chooses the paint. The shoulders
// end at y 250 + dy, below the well's lower edge at 230, so the caller needs a clip to hide the
// flat base.
void silhouette(cairo_t* cr, double dy) {
    circle(cr, {128, 98 + dy}, 40);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 40, 250 + dy);
    cairo_curve_to(cr, 40, 182 + dy, 80, 148 + dy, 128, 148 + dy);
    cairo_curve_to(cr, 176, 148 + dy, 216, 182 + dy, 216, 250 + dy);
    cairo_close_path(cr);
}

Canvas avatar() {
    Canvas c = make_canvas(256, 256);
    cairo_t* cr = c.cr.get();
    constexpr Pt centre{128, 126};
    circle(cr, {centre.x, centre.y + 4}, 122);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
    cairo_fill(cr);
    // Gold ring around a violet well.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // Both circles go into one path, and the even-odd rule set just before leaves the inner one
    // empty, giving a ring 18 px wide between radii 104 and 122.
    circle(cr, centre, 122);
    circle(cr, centre, 104);
    metal_fill(cr, gold(), 4, 4, 250, 248, 3);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    circle(cr, centre, 104);
    // Clipping below consumes the path, so a copy is kept for the inner shadow. The copy belongs
    // to this function and is destroyed once it has been appended again.
    cairo_path_t* well = cairo_copy_path(cr);
    cairo_pattern_t* bg = cairo_pattern_create_radial(128, 80, 10, 128, 126, 110);
    add_stop(bg, 0, hex(0x5a46c4));
    add_stop(bg, 1, hex(0x1d1646));
    use_pattern(cr, bg);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // The same figure 6 px lower serves as its shadow, so it has to be painted before the light
    // one.
    silhouette(cr, 6);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
    cairo_fill(cr);
    silhouette(cr, 0);
    vertical(cr, 58, 250, hex(0xffffff), hex(0x9aa2d6));
    cairo_fill_preserve(cr);
    set_color(cr, hex(0x1a1d33));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Inner shadow under the ring, then gloss over the upper half.
    cairo_append_path(cr, well);
    cairo_path_destroy(well);
    set_color(cr, {0, 0, 0}, 0.35);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_save(cr);
    // The circle is squashed to half height while the path is built, giving an ellipse from y 23
    // to 101. The restore comes before the gradient is set, so its 24 to 100 range is in plain
    // canvas pixels.
    cairo_translate(cr, 128, 62);
    cairo_scale(cr, 1, 0.5);
    circle(cr, {0, 0}, 78);
    cairo_restore(cr);
    cairo_pattern_t* gl = cairo_pattern_create_linear(0, 24, 0, 100);
    add_stop(gl, 0, {1, 1, 1}, 0.3);
    add_stop(gl, 1, {1, 1, 1}, 0);
    use_pattern(cr, gl);
    cairo_fill(cr);
    return c;
}

// A sunken field; the arrow sits in its own end cell so the middle can stretch.
Canvas dropdown() {
    Canvas c = make_canvas(320, 72);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 2, 2, 316, 68, 16);
    vertical(cr, 2, 70, hex(0x0d0e18), hex(0x1b1d2d));
    cairo_fill_preserve(cr);
    set_color(cr, hex(0x3d4270));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    rounded_rect(cr, 5, 5, 310, 62, 13);
    set_color(cr, {1, 1, 1}, 0.05);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // A dark line with a lighter one 2 px to its right reads as an engraved divider. The dark
    // stroke starts at x 258, so a right slice border needs at least 62 px to keep the divider and
    // arrow unstretched.
    cairo_move_to(cr, 259, 14);
    cairo_line_to(cr, 259, 58);
    set_color(cr, hex(0x070810));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 261, 14);
    cairo_line_to(cr, 261, 58);
    set_color(cr, hex(0x3d4270), 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Shadow of the arrow, the same triangle 2 px lower, so it must come first.
    polygon(cr, {{279, 31}, {301, 31}, {290, 44}});
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.6);
    cairo_fill(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    polygon(cr, {{279, 29}, {301, 29}, {290, 42}});
    vertical(cr, 29, 42, hex(0xffd54a), hex(0xf08a1c));
    cairo_fill_preserve(cr);
    set_color(cr, hex(0x7a4c06));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    return c;
}

// Adds the ring and handle to the path without painting, so the shadow and the glyph share one
// shape. It relies on cairo's default winding rule; under even-odd the overlap of ring and handle
// would turn into a gap.
void magnifier(cairo_t* cr, double dy) {
    // Nonzero winding: the reversed inner circle is the hole, the handle just merges.
    cairo_new_sub_path(cr);
    // Radii 19 and 12.5 leave a ring 6.5 px thick. The new subpath before each arc prevents a
    // stray line from the previous point.
    cairo_arc(cr, 26, 26 + dy, 19, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, 26, 26 + dy, 12.5, 2 * kPi, 0);
    cairo_close_path(cr);
    capsule(cr, {42, 42 + dy}, {55, 55 + dy}, 5.5);
}

Canvas search() {
    Canvas c = make_canvas(64, 64);
    cairo_t* cr = c.cr.get();
    // Tinted glass with the same radius as the ring's hole. It is laid down first so the shadow
    // and ring cover its edge.
    circle(cr, {26, 26}, 12.5);
    set_color(cr, hex(0x8fb8ff), 0.22);
    cairo_fill(cr);
    magnifier(cr, 2);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
    cairo_fill(cr);
    // Outline under the fill, so the seam where the handle meets the ring is hidden.
    magnifier(cr, 0);
    set_color(cr, hex(0x1a1d33));
    cairo_set_line_width(cr, 4);
    // The path is kept for the fill that follows. That fill covers the inner 2 px of the 4 px
    // stroke, so 2 px of dark outline remain visible.
    cairo_stroke_preserve(cr);
    vertical(cr, 6, 61, hex(0xffffff), hex(0xb9c0e6));
    cairo_fill(cr);
    // A short glint on the glass: with y pointing down, these angles lie on the upper left of the
    // circle.
    cairo_arc(cr, 26, 26, 8, kPi * 1.05, kPi * 1.45);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return c;
}

}  // namespace

std::vector<Picture> ui_dialogs() {
    return {
        {"window", window},
        {"avatar", avatar},
        {"dropdown", dropdown},
        {"search", search},
    };
}

}  // namespace caseroll::artgen
