/*
 * Draws a knife lying along x with the pommel at the left and the tip at the right, y growing
 * downwards. The main proportions are rolled once into a shared set of dimensions, from which one
 * cubic for the cutting edge is derived; the body and the steel bevel both follow it, so their
 * lower outlines coincide. Handle, blade, bevel, fuller and guard are captured in that order, the
 * guard last because it closes the gap between handle and blade. Random draws are spread through
 * the same sequence, so moving a step also changes the picture a seed produces.
 */
#include <cmath>

#include "shape.hpp"

namespace caseroll::artgen {

namespace {

// x0 is the left end and yc the centre line; handle, guard and blade are lengths along x, and h is
// the nominal depth of the blade. A positive curve lifts the spine of tips 0 to 2 and a negative
// one sags it, belly pushes the edge down, and tip is 0 to 3.
struct BladeDims {
    double x0, yc, handle, guard, blade, h, curve, belly;
    int tip;
};

// Cutting edge from the tip back to the heel, as one cubic.
struct Edge {
    Pt tip, c1, c2, heel;
};

Edge blade_edge(const BladeDims& d, double bx0, double bx1, double tip_y) {
    const double edge = d.yc + d.h * 0.5;
    if (d.tip == 2)  // tanto: straight edge, angled front
        return {{bx1, tip_y},
                {bx1 - d.blade * 0.1, edge},
                {bx1 - d.blade * 0.2, edge},
                {bx0 + d.blade * 0.1, edge}};
    // With h 30, belly 5 and curve 4 the straight edge is at y 111, while the two controls drop to
    // 113 and 116.6, which bulges the cut between tip and heel.
    return {{bx1, tip_y},
            {bx1 - d.blade * 0.12, edge + d.belly * 0.4},
            {bx0 + d.blade * 0.55, edge + d.belly + d.curve * 0.15},
            {bx0 + d.blade * 0.1, edge}};
}

void blade_body(ShapeBuilder& b, const BladeDims& d, double bx0, double bx1, double tip_y,
                const Edge& e) {
    cairo_t* cr = b.cr();
    const double spine = d.yc - d.h * 0.5;
    const double edge = d.yc + d.h * 0.5;
    cairo_move_to(cr, bx0, spine);
    switch (d.tip) {
        case 0: {  // clip point
            const Pt clip{bx1 - d.blade * 0.3, spine - d.curve * 0.35};
            cairo_curve_to(cr, bx0 + d.blade * 0.3, spine - d.curve * 0.6, clip.x - 15, clip.y,
                           clip.x, clip.y);
            cairo_curve_to(cr, clip.x + d.blade * 0.12, clip.y + 1, bx1 - 6, tip_y - 2, bx1, tip_y);
            break;
        }
        case 1:  // drop point
            cairo_curve_to(cr, bx0 + d.blade * 0.5, spine - d.curve, bx1 - d.blade * 0.1,
                           spine - d.curve * 0.2, bx1, tip_y);
            break;
        case 2:  // tanto
            cairo_line_to(cr, bx1 - 3, spine - d.curve * 0.3);
            cairo_line_to(cr, bx1, tip_y);
            break;
        default:  // trailing point sweeping upward
            cairo_curve_to(cr, bx0 + d.blade * 0.45, spine + d.h * 0.18, bx1 - d.blade * 0.25,
                           spine + 2, bx1, tip_y);
            break;
    }
    // For this tip c2 is the corner where the angled front meets the straight edge, so the outline
    // must reach it first; the cubic after it then runs flat to the heel.
    if (d.tip == 2) cairo_line_to(cr, e.c2.x, e.c2.y);
    cairo_curve_to(cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.heel.x, e.heel.y);
    cairo_line_to(cr, bx0 + 7, edge);
    cairo_curve_to(cr, bx0 + 5, edge - 5, bx0 + 1, edge - 5, bx0, edge - 3);
    cairo_close_path(cr);
    b.fill(Role::Primary);
}

// Follows the edge from tip to heel as the body does, then returns up to 0.26 of h higher, which
// is 7.8 for h 30. It must be captured after the body, which would otherwise cover it.
void blade_bevel(ShapeBuilder& b, const BladeDims& d, const Edge& e) {
    cairo_t* cr = b.cr();
    const double bev = d.h * 0.26;
    cairo_move_to(cr, e.tip.x, e.tip.y);
    if (d.tip == 2) {
        cairo_line_to(cr, e.c2.x, e.c2.y);
        cairo_line_to(cr, e.heel.x, e.heel.y);
        cairo_line_to(cr, e.heel.x, e.heel.y - bev);
        cairo_line_to(cr, e.c2.x + 2, e.c2.y - bev);
        cairo_line_to(cr, e.tip.x - 4, e.tip.y + 1);
    } else {
        cairo_curve_to(cr, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.heel.x, e.heel.y);
        cairo_line_to(cr, e.heel.x + 2, e.heel.y - bev);
        cairo_curve_to(cr, e.c2.x, e.c2.y - bev, e.c1.x - 4, e.c1.y - bev * 0.9, e.tip.x - 2,
                       e.tip.y + 0.5);
    }
    cairo_close_path(cr);
    b.fill(Role::Steel);
}

void handle(ShapeBuilder& b, const BladeDims& d, Rng& rng) {
    cairo_t* cr = b.cr();
    const double hx0 = d.x0 + 8;
    const double hx1 = d.x0 + d.handle;
    const double hh = d.h * 0.72 + 6;
    const double top = d.yc - hh * 0.5 + 1;
    const double bottom = top + hh;
    const bool grooves = rng.chance(0.55);
    cairo_move_to(cr, hx1, top);
    cairo_curve_to(cr, hx1 - d.handle * 0.4, top - 2, hx0 + 10, top - 1, hx0, top + 1);
    cairo_line_to(cr, hx0, bottom - 1);
    if (grooves) {
        // Leaves 4 units at each end and splits the rest in four: a handle of 70 gives 62 between
        // hx0 and hx1, so each finger swell is 13.5 long.
        const double span = (hx1 - hx0 - 8) / 4;
        for (int i = 0; i < 4; ++i) {
            const double gx = hx0 + 4 + span * i;
            cairo_curve_to(cr, gx + span * 0.2, bottom + 5, gx + span * 0.8, bottom + 5, gx + span,
                           bottom);
        }
        cairo_line_to(cr, hx1, bottom - 1);
    } else {
        cairo_curve_to(cr, hx0 + 10, bottom + 4, hx1 - d.handle * 0.4, bottom + 3, hx1, bottom - 1);
    }
    cairo_close_path(cr);
    b.fill(Role::Grip);

    // Coloured inlay scale with rivets.
    rounded_rect(cr, hx0 + 6, d.yc - hh * 0.2, hx1 - hx0 - 14, hh * 0.36, hh * 0.18);
    b.fill(Role::Secondary);
    circle(cr, {hx0 + 12, d.yc - hh * 0.02}, 2.2);
    circle(cr, {hx1 - 12, d.yc - hh * 0.02}, 2.2);
    b.fill(Role::Steel);
    b.set_large_only(true);
    for (int i = 0; i < 7; ++i) {
        const double x = hx0 + 4 + i * (hx1 - hx0 - 8) / 6.0;
        cairo_move_to(cr, x, top + 2);
        cairo_line_to(cr, x + 3, top + hh * 0.22);
        b.line(Role::DarkLine, 0.7);
    }
    // The setting sticks to the builder, so leaving it on would drop the pommel and the blade from
    // the small picture.
    b.set_large_only(false);

    // Pommel cap.
    rounded_rect(cr, d.x0, top - 2, 11, hh + 4, 4);
    b.fill(Role::Metal);
    circle(cr, {d.x0 + 5, d.yc}, 2.0);
    b.fill(Role::Hole);
}

// Fills the gap between the handle's end and the blade's root, which is exactly d.guard wide. gh
// is half the bar's height and exceeds half the blade depth by 10, 5 or 2, so with h 30 it is 25,
// 20 or 17.
void guard(ShapeBuilder& b, const BladeDims& d, Rng& rng) {
    cairo_t* cr = b.cr();
    const double gx = d.x0 + d.handle;
    const int style = rng.pick(3);
    const double gh = d.h * 0.5 + (style == 0 ? 10 : style == 1 ? 5 : 2);
    if (style == 1) {  // curved quillons
        capsule(cr, {gx + d.guard * 0.5, d.yc - gh}, {gx + d.guard * 0.5 + 4, d.yc - gh - 5},
                d.guard * 0.35);
        b.fill(Role::Secondary);
        capsule(cr, {gx + d.guard * 0.5, d.yc + gh}, {gx + d.guard * 0.5 - 5, d.yc + gh + 6},
                d.guard * 0.35);
        b.fill(Role::Secondary);
    }
    rounded_rect(cr, gx, d.yc - gh, d.guard, gh * 2, d.guard * 0.4);
    b.fill(Role::Secondary);
    cairo_move_to(cr, gx + d.guard * 0.5, d.yc - gh + 3);
    cairo_line_to(cr, gx + d.guard * 0.5, d.yc + gh - 3);
    b.line(Role::DarkLine, 0.8);
}

}  // namespace

void build_blade(ShapeBuilder& b, Rng& rng) {
    BladeDims d{};
    d.handle = rng.range(62, 78);
    d.guard = rng.range(7, 11);
    d.blade = rng.range(112, 136);
    d.h = rng.range(24, 34);
    d.curve = rng.range(-6, 10);
    d.belly = rng.range(2, 8);
    d.tip = rng.pick(4);
    d.x0 = 10;
    d.yc = 96;
    const double bx0 = d.x0 + d.handle + d.guard;
    const double bx1 = bx0 + d.blade;
    const double spine = d.yc - d.h * 0.5;
    // Tip height by style, for h 30 with the spine at 81: 90, 94.5, 85.5 and 70.5, so just the
    // last one rises above the spine.
    const double tip_y = d.tip == 0   ? d.yc - d.h * 0.2
                         : d.tip == 1 ? d.yc - d.h * 0.05
                         : d.tip == 2 ? spine + d.h * 0.15
                                      : spine - d.h * 0.35;
    const Edge e = blade_edge(d, bx0, bx1, tip_y);

    handle(b, d, rng);
    blade_body(b, d, bx0, bx1, tip_y, e);
    blade_bevel(b, d, e);

    cairo_t* cr = b.cr();
    // Fuller groove: a dark cut with a glint under it.
    const double fy = spine + d.h * 0.3;
    const double flen = d.blade * rng.range(0.35, 0.6);
    cairo_move_to(cr, bx0 + 8, fy);
    cairo_line_to(cr, bx0 + flen, fy - d.curve * 0.12);
    b.line(Role::DarkLine, 2.4);
    // Shifted 1.6 down, the thin glint falls along the lower rim of the 2.4 wide cut instead of
    // over its middle.
    cairo_move_to(cr, bx0 + 9, fy + 1.6);
    cairo_line_to(cr, bx0 + flen - 1, fy + 1.6 - d.curve * 0.12);
    b.line(Role::LightLine, 0.9);
    if (rng.chance(0.4)) {  // spine jimping
        for (int i = 0; i < 6; ++i) {
            const double x = bx0 + 4 + i * 3.2;
            cairo_move_to(cr, x, spine - 0.5);
            cairo_line_to(cr, x, spine + 2.5);
            b.line(Role::DarkLine, 0.9);
        }
    }
    guard(b, d, rng);
}

}  // namespace caseroll::artgen
