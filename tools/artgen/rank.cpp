// Rank badges: the emblem names the tier, chevrons or stars the step within it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "metal.hpp"
#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

// Centre of the 256 by 256 canvas on both axes.
constexpr double kC = 128;

enum class Tier { Bronze, Silver, Gold, Master, Platinum, Diamond };

struct TierStep {
    Tier tier;
    int step;  // 1-based within the tier
};

// Each tier subtracts the last rank of the one before, so rank 10 is Gold step 2 and rank 14 is
// Master step 2. Values below 1 would give steps below 1, so render_rank clamps first.
TierStep tier_of(int rank) {
    if (rank <= 4) return {Tier::Bronze, rank};
    if (rank <= 8) return {Tier::Silver, rank - 4};
    if (rank <= 12) return {Tier::Gold, rank - 8};
    if (rank <= 15) return {Tier::Master, rank - 12};
    if (rank <= 17) return {Tier::Platinum, rank - 15};
    return {Tier::Diamond, 1};
}

Metal metal_of(Tier t) {
    switch (t) {
        case Tier::Bronze:
            return bronze();
        case Tier::Silver:
            return silver();
        case Tier::Gold:
            return gold();
        case Tier::Master:
            return emerald();
        case Tier::Platinum:
            return platinum();
        case Tier::Diamond:
            return diamond();
    }
    // Covers a value outside the enumerators, which would otherwise leave the function without a
    // result.
    return bronze();
}

// Paints the full canvas with a glow that fades to nothing at radius. The badges call it before
// their other parts, since a later call would tint them.
void halo(cairo_t* cr, Rgb c, double radius, double alpha) {
    cairo_pattern_t* g = cairo_pattern_create_radial(kC, kC, 0, kC, kC, radius);
    add_stop(g, 0, c, alpha);
    add_stop(g, 1, c, 0);
    use_pattern(cr, g);
    cairo_paint(cr);
}

// Starts at the upper left corner, rises to a centre point 4 above top, and runs down both sides
// to the tip at top + h. It only adds to the path, so the caller may scale the space first and
// chooses the fill afterwards.
void shield_path(cairo_t* cr, double w, double h) {
    const double top = kC - h * 0.5, x0 = kC - w / 2, x1 = kC + w / 2;
    cairo_move_to(cr, x0, top + 10);
    cairo_curve_to(cr, kC - w * 0.25, top, kC - w * 0.1, top + 6, kC, top - 4);
    cairo_curve_to(cr, kC + w * 0.1, top + 6, kC + w * 0.25, top, x1, top + 10);
    cairo_curve_to(cr, x1, top + h * 0.55, kC + w * 0.3, top + h * 0.85, kC, top + h);
    cairo_curve_to(cr, kC - w * 0.3, top + h * 0.85, x0, top + h * 0.55, x0, top + 10);
    cairo_close_path(cr);
}

void wing(cairo_t* cr, const Metal& m, double side, double y, double size, double root) {
    cairo_save(cr);
    cairo_translate(cr, kC, y);
    // A side of -1 mirrors the drawing about the canvas centre, so one set of coordinates serves
    // both wings.
    cairo_scale(cr, side, 1);
    for (int f = 0; f < 4; ++f) {  // feathers, back to front
        // Feathers shorten and move down in turn: size 60 gives lengths 60, 50.4, 40.8 and 31.2,
        // with later ones painted over earlier ones.
        const double len = size * (1.0 - f * 0.16);
        const double dy = f * size * 0.15;
        cairo_move_to(cr, root, -10 + dy);
        cairo_curve_to(cr, root + len * 0.5, -22 + dy - (3 - f) * 5, root + len,
                       -34 + dy - (3 - f) * 6, root + len, -30 + dy - (3 - f) * 6);
        cairo_curve_to(cr, root + len * 0.8, -10 + dy, root + len * 0.4, 2 + dy, root, 6 + dy);
        cairo_close_path(cr);
        metal_fill(cr, m, root, -40, root + len, 10, 3);
    }
    cairo_restore(cr);
}

void laurel(cairo_t* cr, const Metal& m) {
    for (const double side : {-1.0, 1.0}) {
        for (int i = 0; i < 7; ++i) {
            // The angle is measured from straight down, so the leaves climb from near the bottom
            // (0.35) to a little above the middle (2.15) on each side.
            const double a = 0.35 + i * 0.3;
            const Pt p{kC + side * 92 * std::sin(a), kC + 20 + 92 * std::cos(a) * 0.95};
            cairo_save(cr);
            cairo_translate(cr, p.x, p.y);
            cairo_rotate(cr, side * (a + 0.6));
            cairo_scale(cr, 1, 0.45);
            circle(cr, {0, 0}, 15);
            // Cairo stores path points already transformed, so the circle stays squashed after the
            // restore, while the outline width and the box passed to metal_fill are in canvas
            // units again.
            cairo_restore(cr);
            metal_fill(cr, m, p.x - 15, p.y - 8, p.x + 15, p.y + 8, 2.5);
        }
    }
}

void chevrons(cairo_t* cr, const Metal& m, int count, double cy) {
    const double gap = count > 3 ? 16 : 19;
    // Four chevrons use a tighter gap and start 6 higher: for cy = 132 they sit at 102, 118, 134
    // and 150, and a single one sits at 132.
    const double y0 = cy - (count - 1) * gap / 2 - (count > 3 ? 6 : 0);
    const Metal bright{lighten(m.light, 0.4), lighten(m.base, 0.45), m.base};
    for (int i = 0; i < count; ++i) {
        const double y = y0 + i * gap;
        const double w = 34 - std::max(0.0, y - kC) * 0.35;  // the shield narrows downward
        polygon(cr, {{kC - w, y - 10},
                     {kC, y + 6},
                     {kC + w, y - 10},
                     {kC + w, y + 2},
                     {kC, y + 17},
                     {kC - w, y + 2}});
        metal_fill(cr, bright, kC - w, y - 10, kC + w, y + 17, 3);
    }
}

void stars_row(cairo_t* cr, int count, double y, double r) {
    const double gap = r * 2.3;
    const Metal star_metal = gold();
    for (int i = 0; i < count; ++i) {
        // Dividing by 2.0 keeps the half step that centres an even count: two stars of radius 15
        // sit 17.25 either side of kC.
        const double x = kC + (i - (count - 1) / 2.0) * gap;
        star(cr, {x, y}, 5, r, r * 0.45, 0);
        metal_fill(cr, star_metal, x - r, y - r, x + r, y + r, 2.5);
    }
}

void crown(cairo_t* cr, const Metal& m, double y, double w) {
    polygon(cr, {{kC - w / 2, y + 14},
                 {kC - w / 2 - 4, y - 12},
                 {kC - w / 4, y + 2},
                 {kC, y - 20},
                 {kC + w / 4, y + 2},
                 {kC + w / 2 + 4, y - 12},
                 {kC + w / 2, y + 14}});
    metal_fill(cr, m, kC - w / 2, y - 20, kC + w / 2, y + 14, 3);
}

void shield_badge(cairo_t* cr, Tier tier, int step) {
    const Metal m = metal_of(tier);
    // Parts are painted back to front: the shield hides the wing roots, which begin 46 from the
    // centre against its half width of 66.
    halo(cr, m.base, 124, 0.35);
    if (tier != Tier::Bronze) wing(cr, m, -1, 104, 58, 46), wing(cr, m, 1, 104, 58, 46);
    if (tier == Tier::Gold) laurel(cr, m);
    shield_path(cr, 132, 168);
    metal_fill(cr, m, kC - 66, kC - 84, kC + 66, kC + 84, 5);
    // Dark inset field for the chevrons.
    cairo_save(cr);
    // Shrinks the same outline about the canvas centre to leave a metal rim; the extra 4 lowers it
    // by about 3 after scaling.
    cairo_translate(cr, kC, kC);
    cairo_scale(cr, 0.76, 0.76);
    cairo_translate(cr, -kC, -kC + 4);
    shield_path(cr, 132, 168);
    cairo_restore(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, kC - 64, 0, kC + 64);
    add_stop(g, 0, darken(m.dark, 0.35));
    add_stop(g, 1, darken(m.dark, 0.7));
    use_pattern(cr, g);
    cairo_fill(cr);
    if (tier == Tier::Gold) crown(cr, m, 42, 56);
    chevrons(cr, m, step, kC + 4);
}

void hex_badge(cairo_t* cr, int step) {
    const Metal m = emerald();
    halo(cr, m.base, 124, 0.4);
    wing(cr, m, -1, 120, 60, 52);
    wing(cr, m, 1, 120, 60, 52);
    std::vector<Pt> hexagon;
    for (int k = 0; k < 6; ++k)
        hexagon.push_back({kC + 72 * std::cos(k * kPi / 3 + kPi / 6),
                           132 + 72 * std::sin(k * kPi / 3 + kPi / 6)});
    polygon(cr, hexagon);
    metal_fill(cr, m, kC - 72, 60, kC + 72, 204, 5);
    std::vector<Pt> inner;
    // Pulling each corner to 0.74 of its distance turns radius 72 into about 53.3 and leaves an
    // even metal rim.
    for (const Pt& p : hexagon) inner.push_back(lerp({kC, 132}, p, 0.74));
    polygon(cr, inner);
    set_color(cr, darken(m.dark, 0.5));
    cairo_fill(cr);
    gem(cr, {kC, 140}, 34, hex(0x2fe0b0));
    stars_row(cr, step, 40, 15);
}

void star_badge(cairo_t* cr, int step) {
    const Metal m = platinum();
    halo(cr, hex(0xbfe8ff), 126, 0.45);
    wing(cr, m, -1, 124, 56, 62);
    wing(cr, m, 1, 124, 56, 62);
    // An eighth of pi is half the spacing between the eight tips, so a notch faces straight up,
    // towards the row of stars.
    star(cr, {kC, 136}, 8, 84, 58, kPi / 8);
    metal_fill(cr, m, kC - 84, 52, kC + 84, 220, 5);
    circle(cr, {kC, 136}, 46);
    set_color(cr, darken(m.dark, 0.5));
    cairo_fill(cr);
    gem(cr, {kC, 142}, 32, hex(0x9fe3ff));
    stars_row(cr, step, 36, 16);
}

void diamond_badge(cairo_t* cr) {
    const Metal m = diamond();
    halo(cr, m.base, 128, 0.6);
    // Light rays.
    for (int i = 0; i < 12; ++i) {
        // Twelve wedges, 30 degrees apart and 0.16 radians wide, are gathered into one path and
        // filled before the gem covers their hub.
        const double a = i * kPi / 6;
        polygon(cr, {{kC, 136},
                     {kC + 130 * std::cos(a - 0.08), 136 + 130 * std::sin(a - 0.08)},
                     {kC + 130 * std::cos(a + 0.08), 136 + 130 * std::sin(a + 0.08)}});
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
    cairo_fill(cr);
    wing(cr, m, -1, 120, 60, 58);
    wing(cr, m, 1, 120, 60, 58);
    gem(cr, {kC, 138}, 80, hex(0x4fc8ff));
    crown(cr, gold(), 40, 64);
    for (const Pt p : {Pt{56, 60}, Pt{204, 70}, Pt{196, 200}}) {
        star(cr, p, 4, 12, 2.5, 0);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
    }
}

}  // namespace

Canvas render_rank(int rank) {
    Canvas c = make_canvas(256, 256);
    cairo_t* cr = c.cr.get();
    // Ranks out of range take the nearest badge: 0 becomes Bronze step 1 and 25 becomes Diamond.
    const TierStep ts = tier_of(std::clamp(rank, 1, 18));
    switch (ts.tier) {
        case Tier::Bronze:
        case Tier::Silver:
        case Tier::Gold:
            shield_badge(cr, ts.tier, ts.step);
            break;
        case Tier::Master:
            hex_badge(cr, ts.step);
            break;
        case Tier::Platinum:
            star_badge(cr, ts.step);
            break;
        case Tier::Diamond:
            diamond_badge(cr);
            break;
    }
    return c;
}

}  // namespace caseroll::artgen
