// Hafted weapons: axe and hammer share the handle.
#include <cmath>

#include "shape.hpp"

namespace caseroll::artgen {

namespace {

// A slightly curved wooden haft from x0 to x1 along y, with wrap and pommel.
void haft(ShapeBuilder& b, Rng& rng, double x0, double x1, double y) {
    // Bend, thickness and wrap length come from the shared generator, so the head sizes that
    // callers roll after this call depend on it having run first.
    cairo_t* cr = b.cr();
    const double bend = rng.range(-4, 4);
    const double thick = rng.range(5.0, 6.5);
    // The sine is 0 at both ends and 1 in the middle, so the ends stay at height y whatever the
    // bend.
    auto centre = [=](double t) { return Pt{x0 + (x1 - x0) * t, y + bend * std::sin(t * kPi)}; };
    // With thick 6 the value grows from 5.1 at the butt to 6.6 at the head end.
    ribbon(cr, centre, [=](double t) { return thick * (0.85 + 0.25 * t); });
    b.fill(Role::Secondary);
    b.set_large_only(true);
    for (int i = 0; i < 3; ++i) {  // wood grain
        const double off = (i - 1) * thick * 0.45;
        cairo_move_to(cr, x0 + 60 + i * 9, y + off + bend * 0.5);
        cairo_curve_to(cr, x0 + 100, y + off + bend * 0.9, x1 - 60, y + off + bend * 0.9,
                       x1 - 30 - i * 7, y + off + bend * 0.4);
        b.line(Role::DarkLine, 0.6);
    }
    b.set_large_only(false);

    // Leather wrap near the butt.
    const double wrap = rng.range(40, 56);
    rounded_rect(cr, x0 + 8, y - thick - 1.2, wrap, thick * 2 + 2.4, 3);
    b.fill(Role::Grip);
    // Turns are 6 apart and start more than 2 before the wrap's right edge: a wrap of 48 gets
    // seven, from x0 + 12 to x0 + 48.
    for (double x = x0 + 12; x < x0 + 6 + wrap; x += 6) {
        cairo_move_to(cr, x, y - thick - 0.5);
        cairo_line_to(cr, x + 4, y + thick + 0.5);
        b.line(Role::DarkLine, 1.1);
    }
    // Pommel knob.
    rounded_rect(cr, x0 - 2, y - thick - 3, 11, thick * 2 + 6, 4);
    b.fill(Role::Metal);
}

}  // namespace

// Builds the axe level, with the blade above the haft and the back below it, and lets the
// transform tilt the whole. The haft comes first so that the head lies over it, and the socket
// follows blade and back to hide their joints.
void build_axe(ShapeBuilder& b, Rng& rng) {
    cairo_t* cr = b.cr();
    // Rotates about (128, 96) instead of the origin, and the negative angle lifts the head end: at
    // -0.3 the point (188, 120) lands near (192, 101). The tilt stays set on the builder, but
    // build_shape makes a new one for each call, so it reaches no other shape.
    cairo_translate(cr, 128, 96);
    cairo_rotate(cr, rng.range(-0.38, -0.2));
    cairo_translate(cr, -128, -96);
    const double y = 120;
    const double hx = rng.range(182, 194);
    haft(b, rng, 20, hx + 14, y);

    const double size = rng.range(0.85, 1.1);
    const double beard = rng.range(0, 22);
    const double crescent = rng.range(4, 16);
    const double top = y - 92 * size;
    // Blade: flares from the socket to a crescent edge.
    const Pt left_horn{hx - 40 * size - beard, top + 16};
    const Pt right_horn{hx + 30 * size, top + 8};
    cairo_move_to(cr, hx - 9, y - 12);
    cairo_curve_to(cr, hx - 12, y - 40, left_horn.x + 16, left_horn.y + 36, left_horn.x,
                   left_horn.y);
    cairo_curve_to(cr, hx - 22, top - crescent, hx + 14, top - crescent, right_horn.x,
                   right_horn.y);
    cairo_curve_to(cr, hx + 18, top + 30, hx + 10, y - 40, hx + 9, y - 12);
    cairo_close_path(cr);
    b.fill(Role::Primary);
    // Ground edge along the crescent.
    const double bev = 9 * size;
    // Repeats the blade's upper cubic point for point so that the steel strip ends exactly on its
    // outline; the two must be changed together.
    cairo_move_to(cr, left_horn.x, left_horn.y);
    cairo_curve_to(cr, hx - 22, top - crescent, hx + 14, top - crescent, right_horn.x,
                   right_horn.y);
    cairo_line_to(cr, right_horn.x - 4, right_horn.y + bev * 0.8);
    cairo_curve_to(cr, hx + 12, top - crescent + bev, hx - 20, top - crescent + bev,
                   left_horn.x + 5, left_horn.y + bev * 0.7);
    cairo_close_path(cr);
    b.fill(Role::Steel);

    // Each variant starts at y + 8 or y + 10, inside the socket that reaches y + 16, so the join
    // is covered whichever is rolled.
    const int back = rng.pick(3);
    if (back == 0) {  // spike
        polygon(
            cr,
            {{hx - 8, y + 10}, {hx + 8, y + 10}, {hx + 3, y + 50 * size}, {hx - 1, y + 52 * size}});
        b.fill(Role::Metal);
    } else if (back == 1) {  // second, smaller bit
        cairo_move_to(cr, hx - 8, y + 10);
        cairo_curve_to(cr, hx - 10, y + 26, hx - 26, y + 36, hx - 28, y + 52 * size);
        cairo_curve_to(cr, hx - 10, y + 60 * size, hx + 12, y + 60 * size, hx + 24, y + 50 * size);
        cairo_curve_to(cr, hx + 14, y + 36, hx + 9, y + 26, hx + 8, y + 10);
        cairo_close_path(cr);
        b.fill(Role::Primary);
    } else {  // hammer poll
        rounded_rect(cr, hx - 10, y + 8, 20, 22 * size, 3);
        b.fill(Role::Metal);
    }
    // Socket with rivets.
    rounded_rect(cr, hx - 12, y - 16, 24, 32, 5);
    b.fill(Role::Metal);
    circle(cr, {hx, y - 7}, 2.4);
    circle(cr, {hx, y + 7}, 2.4);
    b.fill(Role::Steel);
    b.set_large_only(true);
    cairo_move_to(cr, hx - 6, y - 30);
    cairo_curve_to(cr, hx - 14, top + 40, left_horn.x + 14, left_horn.y + 24, left_horn.x + 10,
                   left_horn.y + 12);
    b.line(Role::LightLine, 0.8);
    b.set_large_only(false);
}

void build_hammer(ShapeBuilder& b, Rng& rng) {
    cairo_t* cr = b.cr();
    cairo_translate(cr, 128, 96);
    cairo_rotate(cr, rng.range(-0.4, -0.22));
    cairo_translate(cr, -128, -96);
    const double y = 110;
    const double hx = rng.range(176, 190);
    // The haft ends at hx + 8, inside the head, which extends at least 0.36 * 46 = 16.6 to each
    // side of hx, so the haft's end is hidden.
    haft(b, rng, 40, hx + 8, y);

    const double w = rng.range(46, 58);
    const double h = rng.range(86, 106);
    const bool pick = rng.chance(0.3);
    // The pick head sits mostly above the haft: with h 96 a two-faced head spans y 62 to 158,
    // while the pick one spans 57.2 to 126 and its beak then reaches 156.
    const double top = y - h * (pick ? 0.55 : 0.5);
    const double bottom = pick ? y + 16 : y + h * 0.5;
    // Head block, flared at the faces.
    cairo_move_to(cr, hx - w * 0.42, top + 10);
    cairo_line_to(cr, hx + w * 0.42, top + 10);
    cairo_line_to(cr, hx + w * 0.36, bottom - 10);
    cairo_line_to(cr, hx - w * 0.36, bottom - 10);
    cairo_close_path(cr);
    b.fill(Role::Primary);
    rounded_rect(cr, hx - w * 0.5, top, w, 12, 3);
    b.fill(Role::Metal);
    if (pick) {  // war-pick beak instead of a second face
        cairo_move_to(cr, hx - w * 0.24, bottom - 12);
        cairo_curve_to(cr, hx - w * 0.2, bottom + 8, hx - 6, bottom + 20, hx - 10, bottom + 30);
        cairo_curve_to(cr, hx + 2, bottom + 22, hx + w * 0.2, bottom + 8, hx + w * 0.24,
                       bottom - 12);
        cairo_close_path(cr);
        b.fill(Role::Secondary);
    } else {
        rounded_rect(cr, hx - w * 0.5, bottom - 12, w, 12, 3);
        b.fill(Role::Metal);
    }
    // Bands around the head.
    const int bands = 1 + rng.pick(2);
    for (int i = 0; i < bands; ++i) {
        const double by = top + 22 + i * 14;
        rounded_rect(cr, hx - w * 0.45, by, w * 0.9, 6, 2);
        b.fill(Role::Secondary);
    }
    // Studs on the cheek.
    for (int i = 0; i < 3; ++i) {
        circle(cr, {hx - w * 0.22 + i * w * 0.22, y - 4}, 2.3);
        b.fill(Role::Steel);
    }
    if (rng.chance(0.5)) {  // top spike along the haft
        polygon(cr, {{hx + w * 0.36, y - 6}, {hx + w * 0.36 + 16, y}, {hx + w * 0.36, y + 6}});
        b.fill(Role::Steel);
    }
    // Langets clamping the head to the haft.
    rounded_rect(cr, hx - 34, y - 7, 30, 14, 3);
    b.fill(Role::Metal);
    b.set_large_only(true);
    cairo_move_to(cr, hx - w * 0.3, top + 14);
    cairo_line_to(cr, hx - w * 0.26, bottom - 14);
    b.line(Role::LightLine, 1.0);
    b.set_large_only(false);
}

}  // namespace caseroll::artgen
