// Tab pictograms: light glyphs with a soft shadow; the pressed ones are gold and glowing.
// Noactive is laid over a tab, so it dims what is under it rather than hiding it; Active
// marks the chosen sub-tab, so it stays see-through enough for the label on it.
#include <cmath>
#include <functional>
#include <vector>

#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

using Draw = std::function<void(cairo_t*)>;

// Both members only add to the current path; icon() does the painting. It runs shape twice, once
// for the shadow and once for the glyph, so shape must give the same path each time. An empty
// details means there are no extra strokes.
struct Glyph {
    Draw shape;    // filled even-odd, so inner subpaths become holes
    Draw details;  // dark strokes over the fill
};

// Head and shoulders must not overlap, because even-odd would cut the shared area out. The head
// ends at y 61 and the body starts at 68.
void person(cairo_t* cr) {
    circle(cr, {64, 40}, 21);
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 22, 108);
    cairo_curve_to(cr, 22, 80, 40, 68, 64, 68);
    cairo_curve_to(cr, 88, 68, 106, 80, 106, 108);
    cairo_close_path(cr);
}

// The lid ends at y 54 and the body starts at 56. The 3 px outline that icon() strokes around both
// closes this gap into a dark seam.
void crate(cairo_t* cr) {
    rounded_rect(cr, 20, 30, 88, 24, 5);
    rounded_rect(cr, 26, 56, 76, 50, 5);
}

// The latch spans y 46 to 66, across the seam between lid and body. These paths are stroked and
// not filled, so the open lines work as straps.
void crate_details(cairo_t* cr) {
    rounded_rect(cr, 56, 46, 16, 20, 3);
    cairo_move_to(cr, 36, 68);
    cairo_line_to(cr, 36, 96);
    cairo_move_to(cr, 92, 68);
    cairo_line_to(cr, 92, 96);
}

void backpack(cairo_t* cr) {
    rounded_rect(cr, 46, 12, 36, 24, 10);
    rounded_rect(cr, 54, 19, 20, 14, 5);
    rounded_rect(cr, 28, 28, 72, 86, 22);
}

void backpack_details(cairo_t* cr) {
    rounded_rect(cr, 40, 70, 48, 32, 8);
    cairo_move_to(cr, 40, 82);
    cairo_line_to(cr, 88, 82);
    cairo_move_to(cr, 44, 50);
    cairo_line_to(cr, 84, 50);
}

// Builds 32 points, four to a tooth: two on radius 50 for the tip and two on 38 for the valley.
// The half-step offset centres the first tooth on angle 0, with its tip corners at -5.625 and
// +5.625 degrees.
void gear(cairo_t* cr) {
    std::vector<Pt> pts;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        const double a = (i - 0.5) * kPi * 2 / (teeth * 4);
        const double r = (i % 4 == 0 || i % 4 == 1) ? 50 : 38;
        pts.push_back({64 + r * std::cos(a), 64 + r * std::sin(a)});
    }
    polygon(cr, pts);
    // This circle lies inside the polygon, so the even-odd fill turns it into the axle hole.
    circle(cr, {64, 64}, 16);
}

void bubble(cairo_t* cr) {
    // One outline with the tail built in, so no seam shows; the dots are holes.
    const double x0 = 14, y0 = 20, x1 = 114, y1 = 90, r = 22;
    // Starting a new subpath keeps the first arc from being joined to an earlier point. After that
    // cairo links each arc to the end of the last one, which draws the straight sides.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -kPi / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, kPi / 2);
    // The bottom edge leaves the body at x 58, runs to the tail's tip at 26, 112 and comes back
    // just before the lower left corner arc begins at 36, 90.
    cairo_line_to(cr, 58, y1);
    cairo_line_to(cr, 26, 112);
    cairo_line_to(cr, 34, y1 - 1);
    cairo_arc(cr, x0 + r, y1 - r, r, kPi / 2, kPi);
    cairo_arc(cr, x0 + r, y0 + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    for (const double x : {42.0, 64.0, 86.0}) circle(cr, {x, 55}, 7);
}

// The second arrow is the first turned half round about 64, 67, so a change to one needs the
// matching change in the other.
void arrows(cairo_t* cr) {
    polygon(cr, {{16, 38}, {80, 38}, {80, 22}, {112, 46}, {80, 70}, {80, 54}, {16, 54}});
    polygon(cr, {{112, 80}, {48, 80}, {48, 64}, {16, 88}, {48, 112}, {48, 96}, {112, 96}});
}

// Paints from back to front: halo, shadow, body, outline, details. The even-odd rule set here
// stays in force for the whole canvas, and the glyph holes depend on it.
Canvas icon(const Glyph& g, bool pressed) {
    Canvas c = make_canvas(128, 128);
    cairo_t* cr = c.cr.get();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const Rgb top = pressed ? hex(0xfff1a6) : hex(0xffffff);
    const Rgb bottom = pressed ? hex(0xffa91f) : hex(0xb9c0e6);
    if (pressed) {
        // The halo reaches zero opacity at radius 64, exactly the middle of each canvas side, so
        // no square edge shows.
        cairo_pattern_t* h = cairo_pattern_create_radial(64, 64, 4, 64, 64, 64);
        add_stop(h, 0, hex(0xffc940), 0.55);
        add_stop(h, 1, hex(0xffc940), 0);
        use_pattern(cr, h);
        cairo_paint(cr);
    }
    cairo_save(cr);
    // Only the path is shifted. Cairo keeps the path across a restore, so the shape is still there
    // 4 px lower when it is filled as the shadow.
    cairo_translate(cr, 0, 4);
    g.shape(cr);
    cairo_restore(cr);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
    cairo_fill(cr);
    // Filling the shadow cleared the path, so the shape is added again at its real position.
    g.shape(cr);
    cairo_pattern_t* f = cairo_pattern_create_linear(0, 12, 0, 116);
    add_stop(f, 0, top);
    add_stop(f, 1, bottom);
    use_pattern(cr, f);
    cairo_fill_preserve(cr);
    set_color(cr, pressed ? hex(0x6b3c00) : hex(0x1a1d33));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Calling an empty std::function throws, and several tabs pass nullptr here.
    if (g.details) {
        g.details(cr);
        set_color(cr, pressed ? hex(0x8a4f00) : hex(0x3a4068));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    return c;
}

Canvas inactive_tab() {
    Canvas c = make_canvas(128, 128);
    cairo_t* cr = c.cr.get();
    rounded_rect(cr, 4, 4, 120, 120, 18);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 4, 0, 124);
    add_stop(g, 0, hex(0x262a42), 0.55);
    add_stop(g, 1, hex(0x181a2b), 0.6);
    use_pattern(cr, g);
    cairo_fill_preserve(cr);
    set_color(cr, hex(0x383c5c), 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    return c;
}

Canvas active_tab() {
    Canvas c = make_canvas(128, 128);
    cairo_t* cr = c.cr.get();
    const Rgb gold = hex(0xffc940);
    // Soft gold halo just outside the edge.
    for (int i = 3; i >= 1; --i) {
        // Strokes 7.5, 5 and 2.5 px wide pile up, so opacity grows from 9% at the outside to about
        // 25% at the edge. The widest reaches 3.75 px out, which still fits the 4 px margin.
        rounded_rect(cr, 4, 4, 120, 120, 18);
        set_color(cr, gold, 0.09);
        cairo_set_line_width(cr, i * 2.5);
        cairo_stroke(cr);
    }
    rounded_rect(cr, 4, 4, 120, 120, 18);
    vertical(cr, 4, 124, hex(0x6a4bd8), hex(0x34267e), 0.55);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    // Light rising from the bottom edge; the clip keeps it inside the rounded tab.
    cairo_pattern_t* g = cairo_pattern_create_radial(64, 124, 4, 64, 118, 96);
    add_stop(g, 0, gold, 0.42);
    add_stop(g, 1, gold, 0);
    use_pattern(cr, g);
    cairo_paint(cr);
    rounded_rect(cr, 10, 8, 108, 40, 14);
    cairo_pattern_t* gl = cairo_pattern_create_linear(0, 8, 0, 48);
    add_stop(gl, 0, {1, 1, 1}, 0.22);
    add_stop(gl, 1, {1, 1, 1}, 0.02);
    use_pattern(cr, gl);
    cairo_fill(cr);
    cairo_restore(cr);
    // The clip consumed the outline, so it is rebuilt and stroked last, over the glow and gloss
    // and at full width.
    rounded_rect(cr, 4, 4, 120, 120, 18);
    set_color(cr, gold, 0.9);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    return c;
}

// Both picture names are written out because the pressed one does not follow one pattern:
// profilesp becomes profilesppres, but chatsp becomes chatpres.
struct Tab {
    const char* normal;
    const char* pressed;
    Glyph glyph;
};

}  // namespace

std::vector<Picture> ui_icons() {
    const Tab tabs[] = {
        {"profilesp", "profilesppres", {person, nullptr}},
        {"casesp", "casesppres", {crate, crate_details}},
        {"inventsp", "inventsppres", {backpack, backpack_details}},
        {"settimgsp", "settimgsppres", {gear, nullptr}},
        {"chatsp", "chatpres", {bubble, nullptr}},
        {"tradesp", "tradepres", {arrows, nullptr}},
    };
    std::vector<Picture> out;
    for (const Tab& t : tabs) {
        // The lambdas take their own copy of the glyph, since the tabs array is gone once this
        // function returns.
        const Glyph g = t.glyph;
        out.push_back({t.normal, [g] { return icon(g, false); }});
        out.push_back({t.pressed, [g] { return icon(g, true); }});
    }
    out.push_back({"Noactive", inactive_tab});
    out.push_back({"Active", active_tab});
    return out;
}

}  // namespace caseroll::artgen
