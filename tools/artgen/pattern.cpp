/*
 * Paints a two-colour skin by dispatching on its pattern to one painter, which lays a base and,
 * except for the solid one, draws shapes over it. paint_pattern receives the generator by value
 * and the painters advance that local copy by reference, so the caller's generator stays where it
 * was. Adding or removing a random draw therefore shifts the later choices within that picture
 * only. Many shapes run past the box so that its edges are covered too.
 */
#include "pattern.hpp"

#include <cmath>

#include "path_util.hpp"

namespace caseroll::artgen {

void paint_pattern(cairo_t* cr, const Skin& skin, Rng rng, double w, double h) {
    cairo_save(cr);
    switch (skin.pattern) {
        case Pattern::Solid:
            paint_solid(cr, skin, rng, w, h);
            break;
        case Pattern::Stripes:
            paint_stripes(cr, skin, rng, w, h);
            break;
        case Pattern::Camo:
            paint_camo(cr, skin, rng, w, h);
            break;
        case Pattern::Flame:
            paint_flame(cr, skin, rng, w, h);
            break;
        case Pattern::Dots:
            paint_dots(cr, skin, rng, w, h);
            break;
        case Pattern::Waves:
            paint_waves(cr, skin, rng, w, h);
            break;
        case Pattern::Hex:
            paint_hex(cr, skin, rng, w, h);
            break;
        case Pattern::Marble:
            paint_marble(cr, skin, rng, w, h);
            break;
        case Pattern::Circuit:
            paint_circuit(cr, skin, rng, w, h);
            break;
        case Pattern::Stars:
            paint_stars(cr, skin, rng, w, h);
            break;
    }
    cairo_restore(cr);
}

void paint_solid(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    // A two-tone sweep so "solid" still has depth.
    const double a = rng.range(-0.4, 0.4);
    // With a = 0.4 the axis runs from 0.9 h on the left to 0.1 h on the right; a = 0 makes it
    // level.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, h * (0.5 + a), w, h * (0.5 - a));
    add_stop(g, 0, lighten(s.primary, 0.08));
    add_stop(g, 0.6, s.primary);
    add_stop(g, 1, mix(s.primary, s.secondary, 0.45));
    use_pattern(cr, g);
    cairo_paint(cr);
}

void paint_stripes(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    set_color(cr, s.primary);
    cairo_paint(cr);
    const double angle = rng.range(0.35, 1.1) * (rng.chance(0.5) ? 1 : -1);
    const double width = rng.range(7, 14);
    const double gap = width * rng.range(1.4, 2.4);
    const bool pin = rng.chance(0.6);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, angle);
    // After the move to the centre, no corner lies further than half the diagonal from the origin,
    // which is less than w + h, so the stripes cover the box at every angle.
    const double reach = w + h;
    for (double x = -reach; x < reach; x += width + gap) {
        cairo_rectangle(cr, x, -reach, width, 2 * reach);
        set_color(cr, s.secondary);
        cairo_fill(cr);
        if (pin) {
            // Centres the thin line in the gap: for width 10 and gap 20 it covers x + 19.2 to x +
            // 20.8.
            cairo_rectangle(cr, x + width + gap * 0.5 - 0.8, -reach, 1.6, 2 * reach);
            set_color(cr, mix(s.primary, s.secondary, 0.5));
            cairo_fill(cr);
        }
    }
}

void paint_dots(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    set_color(cr, s.primary);
    cairo_paint(cr);
    const double step = rng.range(9, 13);
    const bool halftone = rng.chance(0.6);
    const double phase = rng.range(0, step);
    set_color(cr, s.secondary);
    int row = 0;
    // Rows 0.866 of a step apart, with odd rows shifted by half a step, put neighbouring dots one
    // step apart on a triangular grid.
    for (double y = -step + phase; y < h + step; y += step * 0.866, ++row) {
        for (double x = -step + (row % 2) * step * 0.5; x < w + step; x += step) {
            // Halftone dots grow from left to right, with t at 0.15 for x = 0 and 1 for x = w.
            const double t = halftone ? 0.15 + 0.85 * (x / w) : 0.7;
            circle(cr, {x, y}, step * 0.42 * t);
        }
    }
    cairo_fill(cr);
}

void paint_waves(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    set_color(cr, s.primary);
    cairo_paint(cr);
    const double period = rng.range(40, 80);
    const double amp = rng.range(4, 9);
    const double band = rng.range(12, 20);
    const double tilt = rng.range(-0.3, 0.3);
    cairo_translate(cr, w / 2, h / 2);
    cairo_rotate(cr, tilt);
    cairo_translate(cr, -w / 2, -h / 2);
    for (double y0 = -h; y0 < 2 * h; y0 += band * 2) {
        auto wave = [&](double x, double off) {
            // The y0 term shifts the phase from band to band so the crests do not line up: a band
            // of 15 moves y0 by 30 and the phase by 1.5 radians.
            return y0 + off + amp * std::sin(x / period * 2 * kPi + y0 * 0.05);
        };
        cairo_move_to(cr, -w, wave(-w, 0));
        for (double x = -w; x <= 2 * w; x += 3) cairo_line_to(cr, x, wave(x, 0));
        for (double x = 2 * w; x >= -w; x -= 3) cairo_line_to(cr, x, wave(x, band));
        cairo_close_path(cr);
        set_color(cr, s.secondary);
        cairo_fill(cr);
        cairo_move_to(cr, -w, wave(-w, band * 1.5));
        for (double x = -w; x <= 2 * w; x += 3) cairo_line_to(cr, x, wave(x, band * 1.5));
        set_color(cr, lighten(mix(s.primary, s.secondary, 0.5), 0.2));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

void paint_hex(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    set_color(cr, s.primary);
    cairo_paint(cr);
    const double r = rng.range(6, 10);
    // Centres sit sqrt(3) r apart in rows 1.5 r apart, the tiling distance for hexagons of radius
    // r with a corner at the top. Drawing them at 0.86 r leaves a seam of the primary colour.
    const double dx = r * std::sqrt(3.0);
    const double dy = r * 1.5;
    int row = 0;
    for (double y = -r; y < h + r; y += dy, ++row) {
        for (double x = -dx + (row % 2) * dx / 2; x < w + dx; x += dx) {
            std::vector<Pt> pts;
            for (int k = 0; k < 6; ++k) {
                const double a = kPi / 6 + k * kPi / 3;
                pts.push_back({x + r * 0.86 * std::cos(a), y + r * 0.86 * std::sin(a)});
            }
            polygon(cr, pts);
            const double roll = rng.unit();
            if (roll < 0.22)
                set_color(cr, s.secondary);
            else if (roll < 0.4)
                set_color(cr, mix(s.primary, s.secondary, 0.35));
            else
                set_color(cr, darken(s.primary, 0.12));
            cairo_fill_preserve(cr);
            set_color(cr, mix(s.secondary, s.primary, 0.3));
            cairo_set_line_width(cr, 1.0);
            cairo_stroke(cr);
        }
    }
}

void paint_circuit(cairo_t* cr, const Skin& s, Rng& rng, double w, double h) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    add_stop(g, 0, lighten(s.primary, 0.05));
    add_stop(g, 1, darken(s.primary, 0.2));
    use_pattern(cr, g);
    cairo_paint(cr);
    const double grid = 8;
    cairo_set_line_width(cr, 1.6);
    for (int trace = 0; trace < 34; ++trace) {
        double x = std::floor(rng.range(0, w) / grid) * grid;
        double y = std::floor(rng.range(0, h) / grid) * grid;
        cairo_move_to(cr, x, y);
        circle(cr, {x, y}, 2.2);
        // The circle leaves the current point on its rim, so the trace is moved back to the centre
        // before it starts.
        cairo_move_to(cr, x, y);
        int dir = rng.pick(4);
        for (int step = 0; step < 6; ++step) {
            const double len = grid * (1 + rng.pick(4));
            const double ddx = dir == 0 ? 1 : dir == 2 ? -1 : 0;
            const double ddy = dir == 1 ? 1 : dir == 3 ? -1 : 0;
            // diag adds an equal sideways move, so direction 0 with len 16 goes from (0, 0) to
            // (16, 16).
            const double diag = rng.chance(0.4) ? 1 : 0;
            x += (ddx + diag * ddy) * len;
            y += (ddy + diag * ddx) * len;
            cairo_line_to(cr, x, y);
            // Adding 1 or 3 modulo 4 gives a quarter turn one way or the other; 3 stands in for
            // -1, so dir stays between 0 and 3.
            if (rng.chance(0.5)) dir = (dir + (rng.chance(0.5) ? 1 : 3)) % 4;
        }
        set_color(cr, s.secondary, 0.9);
        cairo_stroke(cr);
        circle(cr, {x, y}, 2.4);
        cairo_fill(cr);
    }
    for (int chip = 0; chip < 4; ++chip) {
        const double cx = rng.range(0, w), cy = rng.range(0, h);
        // Chips come after the traces so that they cover whatever runs beneath them.
        rounded_rect(cr, cx, cy, 18, 12, 2);
        set_color(cr, darken(s.primary, 0.5));
        cairo_fill_preserve(cr);
        set_color(cr, s.secondary);
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
    }
}

}  // namespace caseroll::artgen
