/*
 * Turns geometric descriptions into cairo path segments and leaves filling and stroking to the
 * caller, so several shapes can be gathered before one paint call. Some outlines come straight
 * from arcs or curves; others are computed as a point list and handed to polygon. The last two
 * functions only do point arithmetic.
 */
#include "path_util.hpp"

#include <algorithm>
#include <cmath>

namespace caseroll::artgen {

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Half the shorter side is the largest radius at which the corner arcs still fit: an 18 by 12
    // box asked for 20 gets 6.
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, const std::vector<Pt>& pts) {
    if (pts.empty()) return;
    cairo_move_to(cr, pts.front().x, pts.front().y);
    for (std::size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
    cairo_close_path(cr);
}

void polygon(cairo_t* cr, std::initializer_list<Pt> pts) {
    polygon(cr, std::vector<Pt>(pts));
}

void polyline(cairo_t* cr, std::initializer_list<Pt> pts) {
    bool first = true;
    for (const Pt& p : pts) {
        if (first)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
        first = false;
    }
}

void circle(cairo_t* cr, Pt c, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, c.x, c.y, r, 0, 2 * kPi);
    cairo_close_path(cr);
}

void capsule(cairo_t* cr, Pt a, Pt b, double radius) {
    // Each half circle starts at a right angle to the axis, so the lines cairo adds between the
    // arcs become the straight sides. When a equals b the angle is 0 and a full circle results.
    const double ang = std::atan2(b.y - a.y, b.x - a.x);
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x, b.y, radius, ang - kPi / 2, ang + kPi / 2);
    cairo_arc(cr, a.x, a.y, radius, ang + kPi / 2, ang + 3 * kPi / 2);
    cairo_close_path(cr);
}

void ribbon(cairo_t* cr, const std::function<Pt(double)>& centre,
            const std::function<double(double)>& half_width, int samples) {
    std::vector<Pt> left, right;
    for (int i = 0; i <= samples; ++i) {
        const double t = static_cast<double>(i) / samples;
        const double dt = 1e-3;
        const Pt a = centre(std::max(0.0, t - dt));
        const Pt b = centre(std::min(1.0, t + dt));
        // Where the centre line stands still, the floor prevents division by zero; the normal is
        // then zero and both edges meet on the centre.
        const double len = std::max(1e-9, std::hypot(b.x - a.x, b.y - a.y));
        const Pt n{-(b.y - a.y) / len, (b.x - a.x) / len};
        const Pt c = centre(t);
        const double h = half_width(t);
        left.push_back({c.x + n.x * h, c.y + n.y * h});
        right.push_back({c.x - n.x * h, c.y - n.y * h});
    }
    // The right edge is walked backwards so the outline goes out along one side and returns along
    // the other.
    std::reverse(right.begin(), right.end());
    left.insert(left.end(), right.begin(), right.end());
    cairo_new_sub_path(cr);
    polygon(cr, left);
}

void smooth_closed(cairo_t* cr, const std::vector<Pt>& pts) {
    const std::size_t n = pts.size();
    if (n < 3) return;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, pts[0].x, pts[0].y);
    for (std::size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero when i
        // is 0.
        const Pt& p0 = pts[(i + n - 1) % n];
        const Pt& p1 = pts[i];
        const Pt& p2 = pts[(i + 1) % n];
        const Pt& p3 = pts[(i + 2) % n];
        cairo_curve_to(cr, p1.x + (p2.x - p0.x) / 6, p1.y + (p2.y - p0.y) / 6,
                       p2.x - (p3.x - p1.x) / 6, p2.y - (p3.y - p1.y) / 6, p2.x, p2.y);
    }
    cairo_close_path(cr);
}

void star(cairo_t* cr, Pt c, int points, double outer, double inner, double rotation) {
    std::vector<Pt> pts;
    for (int i = 0; i < points * 2; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        // Subtracting a quarter turn puts the first outer vertex at the top when rotation is 0;
        // with 5 points the vertices follow every 36 degrees.
        const double a = rotation - kPi / 2 + i * kPi / points;
        pts.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    cairo_new_sub_path(cr);
    polygon(cr, pts);
}

Pt bezier(Pt p0, Pt p1, Pt p2, Pt p3, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Pt lerp(Pt a, Pt b, double t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace caseroll::artgen
