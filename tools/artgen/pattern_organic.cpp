// Free-form skins: camo, flame, marble, stars.
#include <algorithm>
#include <cmath>
#include <vector>

#include "path_util.hpp"
#include "pattern.hpp"

namespace caseroll::artgen {

namespace {

// Appends one closed outline and leaves filling to the caller. Seven points sit about 0.9 radians
// apart and two neighbours can close in by at most 0.6, so they keep their order round the centre
// while the radius varies; x is stretched by 1.4.
void blob(cairo_t* cr, Rng& rng, Pt c, double r) {
    std::vector<Pt> pts;
    const int n = 7;
    for (int i = 0; i < n; ++i) {
        const double a = i * 2 * kPi / n + rng.range(-0.3, 0.3);
        const double rr = r * rng.range(0.55, 1.15);
        pts.push_back({c.x + rr * std::cos(a) * 1.4, c.y + rr * std::sin(a)});
    }
    smooth_closed(cr, pts);
}

}  // namespace

void paint_camo(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    set_color(cr, s.primary);
    cairo_paint(cr);
    const Rgb layers[] = {mix(s.primary, s.secondary, 0.45), darken(s.primary, 0.35), s.secondary};
    const double sizes[] = {18, 13, 9};
    for (int l = 0; l < 3; ++l) {
        // The count follows the area and falls with blob size: a 200 by 100 box gets 13, 26 and 54
        // blobs for the three sizes.
        const int count = static_cast<int>(w * h / (sizes[l] * sizes[l] * 4.5));
        for (int i = 0; i < count; ++i)
            blob(cr, rng, {rng.range(-10, w + 10), rng.range(-10, h + 10)}, sizes[l]);
        // The whole layer is one path, so its colour is applied in one go and the next, smaller
        // blobs land on top.
        set_color(cr, layers[l]);
        cairo_fill(cr);
    }
}

void paint_flame(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    set_color(cr, s.primary);
    cairo_paint(cr);
    const Rgb hot = lighten(mix(s.secondary, Rgb{1.0, 0.85, 0.3}, 0.35), 0.25);
    const int tongues = 9;
    const double reach = rng.range(0.55, 0.8);
    // The second pass draws tongues at 0.6 of the scale in a lighter, slightly transparent colour
    // over the first, with fresh random lengths and offsets.
    for (int layer = 0; layer < 2; ++layer) {
        const double shrink = layer == 0 ? 1.0 : 0.6;
        for (int i = 0; i < tongues; ++i) {
            const double y0 = h * (i + 0.5) / tongues + rng.range(-4, 4);
            const double len = w * reach * shrink * rng.range(0.7, 1.15);
            const double lift = rng.range(10, 26) * shrink;
            // A half thickness of 1.5 strips makes the roots overlap: for h = 90 each strip is 10
            // and an outer tongue is 30 high at its base.
            const double thick = h / tongues * 1.5 * shrink;
            // Starting at -4 keeps the flat root edge outside the box.
            cairo_move_to(cr, -4, y0 - thick);
            cairo_curve_to(cr, len * 0.35, y0 - thick, len * 0.55, y0 - lift * 0.2, len, y0 - lift);
            cairo_curve_to(cr, len * 0.7, y0 - lift * 0.2 + thick * 0.4, len * 0.45,
                           y0 + thick * 0.8, -4, y0 + thick);
            cairo_close_path(cr);
        }
        if (layer == 0) {
            cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w * reach, 0);
            add_stop(g, 0, hot);
            add_stop(g, 1, s.secondary);
            use_pattern(cr, g);
        } else {
            set_color(cr, lighten(hot, 0.35), 0.85);
        }
        cairo_fill(cr);
    }
}

void paint_marble(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
    add_stop(g, 0, lighten(s.primary, 0.12));
    add_stop(g, 0.5, s.primary);
    add_stop(g, 1, lighten(s.primary, 0.06));
    use_pattern(cr, g);
    cairo_paint(cr);
    // The first pass lays wide, faint veins and the second thin, strong ones over them; each vein
    // takes its own random walk, so the passes do not trace each other.
    for (int pass = 0; pass < 2; ++pass) {
        for (int v = 0; v < 9; ++v) {
            double x = rng.range(-20, w * 0.4);
            double y = rng.range(0, h);
            double dir = rng.range(-0.6, 0.6);
            cairo_move_to(cr, x, y);
            while (x < w + 20) {
                dir += rng.range(-0.5, 0.5);
                // Within 1 radian of level, cos(dir) is at least 0.54, so a step of 10 still gains
                // 5.4 in x and the walk reaches the right side.
                dir = std::clamp(dir, -1.0, 1.0);
                const double step = rng.range(10, 22);
                const double nx = x + step * std::cos(dir), ny = y + step * std::sin(dir);
                // Both control points are level with their end points, so successive curves join
                // without a kink.
                cairo_curve_to(cr, x + step * 0.5, y, nx - step * 0.5, ny, nx, ny);
                x = nx;
                y = ny;
            }
            if (pass == 0) {
                set_color(cr, mix(s.primary, s.secondary, 0.5), 0.35);
                cairo_set_line_width(cr, rng.range(5, 10));
            } else {
                set_color(cr, s.secondary, 0.9);
                cairo_set_line_width(cr, rng.range(0.8, 2.2));
            }
            cairo_stroke(cr);
        }
    }
}

void paint_stars(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    cairo_pattern_t* g =
        cairo_pattern_create_radial(w * 0.6, h * 0.4, 10, w * 0.5, h * 0.5, w * 0.7);
    add_stop(g, 0, lighten(s.primary, 0.15));
    add_stop(g, 1, darken(s.primary, 0.35));
    use_pattern(cr, g);
    cairo_paint(cr);
    // Nebula haze.
    for (int i = 0; i < 5; ++i) {
        const double cx = rng.range(0, w), cy = rng.range(0, h), r = rng.range(20, 45);
        // The alpha falls to 0 at radius r, so painting the full area leaves only a soft round
        // patch.
        cairo_pattern_t* n = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
        add_stop(n, 0, s.secondary, 0.28);
        add_stop(n, 1, s.secondary, 0);
        use_pattern(cr, n);
        cairo_paint(cr);
    }
    const Rgb bright = lighten(s.secondary, 0.5);
    for (int i = 0; i < 70; ++i) {
        const Pt c{rng.range(0, w), rng.range(0, h)};
        circle(cr, c, rng.range(0.5, 1.2));
        set_color(cr, bright, rng.range(0.5, 1.0));
        cairo_fill(cr);
    }
    for (int i = 0; i < 14; ++i) {
        const Pt c{rng.range(0, w), rng.range(0, h)};
        const double r = rng.range(3, 7);
        star(cr, c, 5, r, r * 0.45, rng.range(0, 1));
        set_color(cr, i % 3 == 0 ? bright : s.secondary);
        cairo_fill(cr);
    }
    for (int i = 0; i < 5; ++i) {  // four-point sparkles
        const Pt c{rng.range(0, w), rng.range(0, h)};
        // An inner radius of 1 against an outer one of 4 to 7 gives thin rays.
        star(cr, c, 4, rng.range(4, 7), 1.0, 0);
        set_color(cr, {1, 1, 1}, 0.9);
        cairo_fill(cr);
    }
}

}  // namespace caseroll::artgen
