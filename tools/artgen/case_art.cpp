// Case pictures: a crate in three-quarter view, one look per case number.
#include <algorithm>
#include <cmath>
#include <vector>

#include "metal.hpp"
#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

// Box geometry: front face at (x, y) of size w x h, depth drawn up and to the right.
struct Box {
    // Front face; y grows downwards, so the negative dy lifts the back edge. For x 102, y 196, w
    // 250 the far top right corner is (102 + 250 + 64, 196 - 44) = (416, 152).
    double x, y, w, h;
    double dx = 64, dy = -44;
};

// Colours and drawing routine for one look; render_case picks the routine from style and treats
// values other than 0 to 2 as 3.
struct Scheme {
    Rgb body;
    Rgb accent;  // glow and emissive bits
    Metal trim;
    int style;  // 0 wooden crate, 1 hard case, 2 vault, 3 reliquary
};

// Adding 4 before the second remainder keeps negative numbers in range: -1 gives -1, then 3, the
// reliquary, and 5 gives 1.
Scheme scheme_of(int n) {
    switch (((n % 4) + 4) % 4) {
        case 0:
            return {hex(0x8a5a2e), hex(0xffc46b), bronze(), 0};
        case 1:
            return {hex(0x1d7f96), hex(0x6ff3ff), silver(), 1};
        case 2:
            return {hex(0x2c2c33), hex(0xff7a1f), {hex(0x9aa0a8), hex(0x5a5f68), hex(0x25282e)}, 2};
        default:
            return {hex(0x4a2486), hex(0xd68bff), gold(), 3};
    }
}

// Like the other two face functions, only lays down the path; the caller fills it.
void face_front(cairo_t* cr, const Box& b) {
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
}

// Starts at the front face's top right corner, so both faces share that vertical edge exactly.
void face_side(cairo_t* cr, const Box& b) {
    polygon(cr, {{b.x + b.w, b.y},
                 {b.x + b.w + b.dx, b.y + b.dy},
                 {b.x + b.w + b.dx, b.y + b.h + b.dy},
                 {b.x + b.w, b.y + b.h}});
}

// Shares its lower edge with the front face and its right edge with the side face.
void face_top(cairo_t* cr, const Box& b) {
    polygon(
        cr,
        {{b.x, b.y}, {b.x + b.dx, b.y + b.dy}, {b.x + b.w + b.dx, b.y + b.dy}, {b.x + b.w, b.y}});
}

// Coordinates on the side face: u runs into depth (0..1), v down the height.
cairo_matrix_t side_matrix(const Box& b) {
    // Maps (u, v) to (x + w + dx * u, y + dy * u + v). For the body of 102, 196, 250, 130 the
    // corner (1, 130) lands on (416, 282).
    cairo_matrix_t m;
    cairo_matrix_init(&m, b.dx, b.dy, 0, 1, b.x + b.w, b.y);
    return m;
}

// Coordinates on the top face: s across the width, u into depth (0..1).
cairo_matrix_t top_matrix(const Box& b) {
    // Maps (s, u) to (x + s + dx * u, y + dy * u). For the lid of 96, 136, 262 the point (131,
    // 0.5) lands on (259, 114), the middle of the top.
    cairo_matrix_t m;
    cairo_matrix_init(&m, 1, 0, b.dx, b.dy, b.x, b.y);
    return m;
}

// Fills the current path with a gradient, lighter at y0 and darker at y1, then outlines it and
// clears it. The y values must cover the shape, as the end colours continue beyond them.
void shade_fill(cairo_t* cr, Rgb c, double y0, double y1) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    add_stop(g, 0, lighten(c, 0.12));
    add_stop(g, 1, darken(c, 0.18));
    use_pattern(cr, g);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.04, 0.03, 0.06, 1);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

// The front goes last so that its outline lies over the edges it shares with the other faces. A
// lighter top and a darker side make the light come from above.
void draw_box(cairo_t* cr, const Box& b, Rgb c) {
    face_side(cr, b);
    shade_fill(cr, darken(c, 0.32), b.y + b.dy, b.y + b.h);
    face_top(cr, b);
    shade_fill(cr, lighten(c, 0.14), b.y + b.dy, b.y);
    face_front(cr, b);
    shade_fill(cr, c, b.y, b.y + b.h);
}

void corner_brackets(cairo_t* cr, const Box& b, const Metal& m, double size) {
    // Arm thickness of the L shape: size 34 gives about 14.3.
    const double t = size * 0.42;
    for (const double sx : {0.0, 1.0})
        for (const double sy : {0.0, 1.0}) {
            const double x = b.x + sx * b.w, y = b.y + sy * b.h;
            // Signs that point from the corner into the face, so one outline serves all four
            // corners.
            const double ix = sx == 0 ? 1 : -1, iy = sy == 0 ? 1 : -1;
            polygon(cr, {{x, y},
                         {x + ix * size, y},
                         {x + ix * size, y + iy * t},
                         {x + ix * t, y + iy * t},
                         {x + ix * t, y + iy * size},
                         {x, y + iy * size}});
            metal_fill(cr, m, x - size, y - size, x + size, y + size, 3);
            // One rivet in the elbow and one on each arm, all filled together below.
            circle(cr, {x + ix * t * 0.5, y + iy * t * 0.5}, 3.2);
            circle(cr, {x + ix * size * 0.75, y + iy * t * 0.5}, 2.6);
            circle(cr, {x + ix * t * 0.5, y + iy * size * 0.75}, 2.6);
            set_color(cr, darken(m.dark, 0.3));
            cairo_fill(cr);
        }
}

// The scale s multiplies every offset from (cx, cy); at 1 the plate is 40 wide and runs from 22
// above the centre to 34 below.
void lock_plate(cairo_t* cr, double cx, double cy, const Metal& m, double s) {
    cairo_move_to(cr, cx - 20 * s, cy - 22 * s);
    cairo_line_to(cr, cx + 20 * s, cy - 22 * s);
    cairo_line_to(cr, cx + 20 * s, cy + 10 * s);
    cairo_curve_to(cr, cx + 20 * s, cy + 24 * s, cx + 6 * s, cy + 30 * s, cx, cy + 34 * s);
    cairo_curve_to(cr, cx - 6 * s, cy + 30 * s, cx - 20 * s, cy + 24 * s, cx - 20 * s, cy + 10 * s);
    cairo_close_path(cr);
    metal_fill(cr, m, cx - 20 * s, cy - 22 * s, cx + 20 * s, cy + 34 * s, 3.5);
    // Circle and wedge overlap and are filled as one path, which forms the keyhole.
    circle(cr, {cx, cy}, 5.5 * s);
    polygon(cr, {{cx - 3 * s, cy + 2 * s},
                 {cx + 3 * s, cy + 2 * s},
                 {cx + 4.5 * s, cy + 16 * s},
                 {cx - 4.5 * s, cy + 16 * s}});
    cairo_set_source_rgb(cr, 0.05, 0.04, 0.05);
    cairo_fill(cr);
}

// Horizontal board seams across a face of size w x h (in the face's own coordinates).
void planks(cairo_t* cr, const cairo_matrix_t* face, double w, double h, int count, Rgb wood) {
    cairo_save(cr);
    if (face) cairo_transform(cr, face);
    for (int i = 1; i < count; ++i) {
        // Only inner seams are drawn: a height of 130 with 4 boards puts them at 32.5, 65 and
        // 97.5.
        const double y = h * i / count;
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
    }
    // The matrix is dropped before stroking; the seams keep their place on the face, but the pen
    // keeps an even width instead of being skewed with it.
    cairo_restore(cr);
    set_color(cr, darken(wood, 0.6));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void gear(cairo_t* cr, Pt c, double r, const Metal& m) {
    std::vector<Pt> pts;
    for (int i = 0; i < 40; ++i) {
        const double a = i * 2 * kPi / 40;
        // Points go in pairs, two at the full radius and two at 0.78 of it, so 40 points make 10
        // teeth.
        const double rr = (i / 2) % 2 == 0 ? r : r * 0.78;
        pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    }
    polygon(cr, pts);
    circle(cr, c, r * 0.35);
    // Even-odd filling leaves the inner circle open as a hole. The rule stays set in the context,
    // so it is put back for later fills.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    metal_fill(cr, m, c.x - r, c.y - r, c.x + r, c.y + r, 3);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// Uses fixed canvas coordinates, so it has to run before render_case moves and scales the context.
// The glow fades to nothing 250 from its centre.
void glow_behind(cairo_t* cr, Rgb c) {
    cairo_pattern_t* g = cairo_pattern_create_radial(256, 200, 10, 256, 200, 250);
    add_stop(g, 0, c, 0.55);
    add_stop(g, 0.6, c, 0.12);
    add_stop(g, 1, c, 0);
    use_pattern(cr, g);
    cairo_paint(cr);
    cairo_save(cr);
    cairo_translate(cr, 262, 340);
    // Flattens the circle of radius 190 into a ground shadow 380 wide and about 61 high.
    cairo_scale(cr, 1, 0.16);
    cairo_pattern_t* s = cairo_pattern_create_radial(0, 0, 0, 0, 0, 190);
    add_stop(s, 0, {0, 0, 0}, 0.6);
    add_stop(s, 1, {0, 0, 0}, 0);
    use_pattern(cr, s);
    cairo_arc(cr, 0, 0, 190, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Draws the body with its details first and the lid afterwards, because the lid covers the body's
// top edge.
void wooden_crate(cairo_t* cr, const Scheme& s, const Box& body, const Box& lid) {
    draw_box(cr, body, s.body);
    const cairo_matrix_t side = side_matrix(body);
    cairo_save(cr);
    cairo_translate(cr, body.x, body.y);
    planks(cr, nullptr, body.w, body.h, 4, s.body);
    cairo_restore(cr);
    // The width is 1 because u covers the whole depth from 0 to 1; the seams then slope along with
    // the side.
    planks(cr, &side, 1, body.h, 4, darken(s.body, 0.3));
    for (int i = 0; i < 8; ++i) {  // wood grain
        const double y = body.y + 10 + i * 15.5 + (i % 2) * 3;
        // Remainders scatter the strokes without random numbers, so the picture is the same each
        // time. For i = 3 the stroke starts at 20 + 111 % 90 = 41 from the left edge.
        const double x0 = body.x + 20 + (i * 37) % 90;
        cairo_move_to(cr, x0, y);
        cairo_curve_to(cr, x0 + 40, y - 3, x0 + 80, y + 3, x0 + 120, y);
    }
    set_color(cr, darken(s.body, 0.35), 0.6);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    corner_brackets(cr, body, s.trim, 34);
    draw_box(cr, lid, lighten(s.body, 0.05));
    const cairo_matrix_t top = top_matrix(lid);
    planks(cr, &top, lid.w, 1, 3, s.body);
    cairo_save(cr);
    cairo_transform(cr, &top);
    cairo_translate(cr, lid.w / 2, 0.5);
    // Depth runs only from 0 to 1, so units are divided by 70 in that direction: radius 22 becomes
    // 0.31, and the gear stays on the lid around 0.5.
    cairo_scale(cr, 1, 1.0 / 70);
    gear(cr, {0, 0}, 22, s.trim);
    cairo_restore(cr);
    // Brass band along the lid edge.
    cairo_rectangle(cr, lid.x, lid.y + lid.h - 12, lid.w, 12);
    metal_fill(cr, s.trim, lid.x, lid.y + lid.h - 12, lid.x + lid.w, lid.y + lid.h, 3);
    // The plate reaches about 16 above the body's top edge and so overlaps the lid, which must
    // already be drawn.
    lock_plate(cr, body.x + body.w / 2, body.y + 8, s.trim, 1.1);
}

// Decorates the body before the lid goes on; handle, latches and the round badge follow because
// they lie on the lid.
void hard_case(cairo_t* cr, const Scheme& s, const Box& body, const Box& lid) {
    draw_box(cr, body, s.body);
    // Ribs on the front.
    for (int i = 0; i < 3; ++i) {
        cairo_rectangle(cr, body.x + 14, body.y + 28 + i * 30, body.w - 28, 8);
        set_color(cr, darken(s.body, 0.25));
        cairo_fill(cr);
    }
    // A white wave band running round the front and side.
    auto wave_band = [&](double w, double y, double phase) {
        // Traces the upper edge to the right and the lower edge back, making one closed strip. The
        // lower edge sits 14 further down and 0.8 ahead in phase, so the thickness varies between
        // about 8 and 20 and the edges do not cross.
        cairo_move_to(cr, 2, y);
        for (double x = 0; x <= w - 4; x += 2)
            cairo_line_to(cr, 2 + x, y + 8 * std::sin(x / 250 * 4 * kPi + phase));
        for (double x = w - 4; x >= 0; x -= 2)
            cairo_line_to(cr, 2 + x, y + 14 + 8 * std::sin(x / 250 * 4 * kPi + phase + 0.8));
        cairo_close_path(cr);
    };
    cairo_save(cr);
    cairo_translate(cr, body.x, body.y);
    wave_band(body.w, body.h * 0.55, 0);
    cairo_restore(cr);
    set_color(cr, lighten(s.accent, 0.5), 0.9);
    cairo_fill(cr);
    const cairo_matrix_t side = side_matrix(body);
    cairo_save(cr);
    cairo_transform(cr, &side);
    // Lets the band be traced 70 units wide while the side's depth is only 1.
    cairo_scale(cr, 1.0 / 70, 1);
    // The front is 250 wide and its wave gains 4 pi over that distance, so the side continues at
    // the same phase.
    wave_band(70, body.h * 0.55, 4 * kPi);
    cairo_restore(cr);
    set_color(cr, lighten(s.accent, 0.3), 0.7);
    cairo_fill(cr);
    corner_brackets(cr, body, s.trim, 26);
    // Glossy sheen across the shell.
    cairo_rectangle(cr, body.x + 2, body.y + 2, body.w - 4, 22);
    // The fade ends at 24, exactly where the strip of 22 that starts at 2 ends, so no edge shows.
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, body.y, 0, body.y + 24);
    add_stop(gloss, 0, {1, 1, 1}, 0.25);
    add_stop(gloss, 1, {1, 1, 1}, 0);
    use_pattern(cr, gloss);
    cairo_fill(cr);
    draw_box(cr, lid, lighten(s.body, 0.08));
    // Handle on the lid.
    const Pt hc{lid.x + lid.w / 2 + lid.dx * 0.5, lid.y + lid.dy * 0.5};
    cairo_move_to(cr, hc.x - 46, hc.y + 2);
    cairo_curve_to(cr, hc.x - 44, hc.y - 30, hc.x + 44, hc.y - 30, hc.x + 46, hc.y + 2);
    cairo_set_line_width(cr, 16);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.07);
    // The path is kept for the narrower stroke on top: widths 16 and 10 leave a dark rim of 3 on
    // each side.
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 10);
    set_color(cr, darken(s.body, 0.55));
    cairo_stroke(cr);
    // Latches.
    for (const double fx : {0.2, 0.8}) {
        const double x = body.x + body.w * fx;
        // Spans from 14 above the lid's lower edge to 26 below it, so the latch bridges lid and
        // body.
        rounded_rect(cr, x - 16, lid.y + lid.h - 14, 32, 40, 6);
        metal_fill(cr, s.trim, x - 16, lid.y + lid.h - 14, x + 16, lid.y + lid.h + 26, 3.5);
        rounded_rect(cr, x - 9, lid.y + lid.h + 4, 18, 14, 4);
        set_color(cr, darken(s.trim.dark, 0.3));
        cairo_fill(cr);
    }
    circle(cr, {body.x + body.w / 2, lid.y + lid.h / 2 + 2}, 13);
    metal_fill(cr, s.trim, body.x + body.w / 2 - 13, lid.y, body.x + body.w / 2 + 13, lid.y + lid.h,
               3);
}

// Draws from back to front: box, lid, glowing seam, cracks, rivets, then the dial in layers from
// its halo to its hub.
void vault(cairo_t* cr, const Scheme& s, const Box& body, const Box& lid) {
    draw_box(cr, body, s.body);
    corner_brackets(cr, body, s.trim, 30);
    draw_box(cr, lid, lighten(s.body, 0.06));
    // Glowing seam under the lid.
    cairo_rectangle(cr, body.x + 4, body.y - 2, body.w - 8, 6);
    set_color(cr, s.accent);
    cairo_fill(cr);
    // Ember cracks.
    cairo_move_to(cr, body.x + 30, body.y + body.h - 6);
    cairo_line_to(cr, body.x + 48, body.y + body.h - 34);
    cairo_line_to(cr, body.x + 40, body.y + body.h - 52);
    cairo_line_to(cr, body.x + 60, body.y + body.h - 80);
    cairo_move_to(cr, body.x + body.w - 26, body.y + 10);
    cairo_line_to(cr, body.x + body.w - 44, body.y + 36);
    cairo_line_to(cr, body.x + body.w - 36, body.y + 52);
    // Stroking clears the path, so a copy is kept for the second stroke. A wide faint line under a
    // narrow bright one gives the glow.
    cairo_path_t* cracks = cairo_copy_path(cr);
    set_color(cr, s.accent, 0.25);
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
    cairo_append_path(cr, cracks);
    cairo_path_destroy(cracks);
    set_color(cr, lighten(s.accent, 0.3));
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    // Rivet rows.
    for (int i = 0; i < 9; ++i) {
        // Nine rivets have eight gaps between them: a lid 262 wide spaces them 27.75 apart,
        // starting 20 from each end.
        circle(cr, {lid.x + 20 + i * (lid.w - 40) / 8, lid.y + 12}, 3.5);
        circle(cr, {lid.x + 20 + i * (lid.w - 40) / 8, lid.y + lid.h - 12}, 3.5);
    }
    set_color(cr, s.trim.base);
    cairo_fill(cr);
    // Vault dial.
    const Pt c{body.x + body.w / 2, body.y + body.h / 2 + 4};
    cairo_pattern_t* g = cairo_pattern_create_radial(c.x, c.y, 10, c.x, c.y, 62);
    add_stop(g, 0, s.accent, 0.6);
    add_stop(g, 1, s.accent, 0);
    use_pattern(cr, g);
    circle(cr, c, 62);
    cairo_fill(cr);
    circle(cr, c, 44);
    metal_fill(cr, s.trim, c.x - 44, c.y - 44, c.x + 44, c.y + 44, 4);
    for (int i = 0; i < 12; ++i) {
        // Ticks stand 30 degrees apart and run from radius 34 to 41, inside the dial's edge at 44.
        const double a = i * kPi / 6;
        cairo_move_to(cr, c.x + 34 * std::cos(a), c.y + 34 * std::sin(a));
        cairo_line_to(cr, c.x + 41 * std::cos(a), c.y + 41 * std::sin(a));
    }
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.12);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    circle(cr, c, 22);
    set_color(cr, darken(s.body, 0.4));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        // Subtracting a quarter turn points the first spoke straight up; the others follow at
        // thirds of a circle.
        const double a = i * 2 * kPi / 3 - kPi / 2;
        capsule(cr, c, {c.x + 30 * std::cos(a), c.y + 30 * std::sin(a)}, 4.5);
    }
    metal_fill(cr, s.trim, c.x - 30, c.y - 30, c.x + 30, c.y + 30, 2.5);
    // The hub is drawn last to cover the point where the spokes meet.
    circle(cr, c, 7);
    set_color(cr, s.accent);
    cairo_fill(cr);
}

// Arched lid drawn as shaded slices from back to front, then its end cap.
void arched_lid(cairo_t* cr, const Box& lid, Rgb c, const Metal& m) {
    const double rise = 58;
    // Position on the arch relative to the lid's front edge, with th from 0 in front to pi at the
    // back. With a depth of 64, -44 the crown at pi / 2 is (32, -22 - 58) = (32, -80).
    auto offset = [&](double th) {
        const double d = (1 - std::cos(th)) / 2;  // 0 front .. 1 back
        return Pt{lid.dx * d, lid.dy * d - rise * std::sin(th)};
    };
    const int n = 40;
    const double base = lid.y + lid.h;
    // Counts down from the back so that each nearer slice paints over the one behind it.
    for (int i = n; i > 0; --i) {
        const double t0 = kPi * i / n, t1 = kPi * (i - 1) / n;
        const Pt a = offset(t0), b2 = offset(t1);
        polygon(cr, {{lid.x + a.x, base + a.y},
                     {lid.x + lid.w + a.x, base + a.y},
                     {lid.x + lid.w + b2.x, base + b2.y},
                     {lid.x + b2.x, base + b2.y}});
        // Brightest where t0 * 0.9 + 0.5 reaches pi / 2, at about 68 degrees, a little in front of
        // the crown.
        const double light = 0.55 + 0.45 * std::sin(t0 * 0.9 + 0.5);
        set_color(cr, mix(darken(c, 0.45), lighten(c, 0.25), light));
        // A thin stroke in the same colour covers the hairline gaps that antialiasing leaves
        // between neighbouring slices.
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // Gold bands over the arch, only on the visible half.
    for (const double fx : {0.12, 0.5, 0.88}) {
        const double x = lid.x + lid.w * fx;
        cairo_move_to(cr, x, base);
        // Stops at step 24 of 40, or 108 degrees. With this lid's depth the arch is highest on
        // screen near 111 degrees and turns away beyond that.
        for (int i = 1; i <= n * 0.62; ++i) {
            const Pt p = offset(kPi * i / n);
            cairo_line_to(cr, x + p.x, base + p.y);
        }
        // One path is stroked three times, each narrower: dark rim, metal, highlight.
        cairo_set_line_width(cr, 18);
        cairo_set_source_rgb(cr, 0.05, 0.03, 0.06);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 12);
        set_color(cr, m.base);
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 4);
        set_color(cr, m.light, 0.8);
        cairo_stroke(cr);
    }
    // End cap.
    cairo_move_to(cr, lid.x + lid.w, base);
    // Follows the whole arch at the right end; closing the path adds the sloping bottom edge from
    // back to front.
    for (int i = 1; i <= n; ++i) {
        const Pt p = offset(kPi * i / n);
        cairo_line_to(cr, lid.x + lid.w + p.x, base + p.y);
    }
    cairo_close_path(cr);
    shade_fill(cr, darken(c, 0.3), base - rise, base);
    // Silhouette of the curve.
    cairo_move_to(cr, lid.x, base);
    // Outlines the left end only as far as the bands go, since the rest lies behind the arch.
    for (int i = 1; i <= n * 0.62; ++i) {
        const Pt p = offset(kPi * i / n);
        cairo_line_to(cr, lid.x + p.x, base + p.y);
    }
    cairo_set_source_rgb(cr, 0.04, 0.03, 0.06);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void reliquary(cairo_t* cr, const Scheme& s, const Box& body, const Box& lid) {
    draw_box(cr, body, s.body);
    // The same fractions as the bands on the arch. The lid is slightly wider than the body, so the
    // outer bands line up only to within 5 units.
    for (const double fx : {0.12, 0.5, 0.88}) {
        const double x = body.x + body.w * fx;
        cairo_rectangle(cr, x - 6, body.y, 12, body.h);
        metal_fill(cr, s.trim, x - 6, body.y, x + 6, body.y + body.h, 3);
    }
    cairo_rectangle(cr, body.x, body.y + body.h - 14, body.w, 14);
    metal_fill(cr, s.trim, body.x, body.y + body.h - 14, body.x + body.w, body.y + body.h, 3);
    // Splits the lid into a slab 16 high and the arch above it. For y 136 and h 62 the slab starts
    // at 182, which is also the base line the arch gets from the reduced height.
    Box flat = lid;
    flat.h = 16;
    flat.y = lid.y + lid.h - 16;
    draw_box(cr, flat, s.trim.base);
    arched_lid(cr, Box{lid.x, lid.y, lid.w, lid.h - 16, lid.dx, lid.dy}, s.body, s.trim);
    // Star gem on the front.
    const Pt c{body.x + body.w / 2, body.y + body.h * 0.48};
    circle(cr, c, 30);
    metal_fill(cr, s.trim, c.x - 30, c.y - 30, c.x + 30, c.y + 30, 3.5);
    star(cr, c, 5, 24, 10, 0);
    cairo_pattern_t* g = cairo_pattern_create_linear(c.x - 20, c.y - 20, c.x + 20, c.y + 20);
    add_stop(g, 0, lighten(s.accent, 0.7));
    add_stop(g, 1, darken(s.accent, 0.3));
    use_pattern(cr, g);
    // Keeps the star's path so that the same shape can be outlined.
    cairo_fill_preserve(cr);
    set_color(cr, darken(s.body, 0.6));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // Sparkles at fixed places in the crate's layout, so they move and grow with it: (112, 96)
    // ends up at (85, 70.4) on the canvas.
    for (const Pt p : {Pt{112, 96}, Pt{420, 120}, Pt{440, 250}, Pt{84, 230}}) {
        star(cr, p, 4, 13, 2.5, 0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
    }
}

}  // namespace

Canvas render_case(int number) {
    Canvas c = make_canvas(512, 384);
    cairo_t* cr = c.cr.get();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const Scheme s = scheme_of(number);
    glow_behind(cr, s.accent);
    // Read from the last call up: the layout point (262, 236) moves to the origin, is enlarged by
    // 1.14 and lands on (256, 230). The body's bottom at 326 ends at 230 + 90 * 1.14 = 332.6,
    // within the ground shadow.
    cairo_translate(cr, 256, 230);
    cairo_scale(cr, 1.14, 1.14);
    cairo_translate(cr, -262, -236);
    const Box body{102, 196, 250, 130};
    // Sticks out 6 beyond the body on both sides, and its lower edge at 198 overlaps the body's
    // top at 196, so no gap shows.
    const Box lid{96, 136, 262, 62};
    switch (s.style) {
        case 0:
            wooden_crate(cr, s, body, lid);
            break;
        case 1:
            hard_case(cr, s, body, lid);
            break;
        case 2:
            vault(cr, s, body, lid);
            break;
        default:
            reliquary(cr, s, body, lid);
            break;
    }
    return c;
}

}  // namespace caseroll::artgen
