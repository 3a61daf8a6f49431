#pragma once
// Small path builders shared by every drawing.
#include <cairo.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace caseroll::artgen {

struct Pt {
    double x = 0, y = 0;
};

constexpr double kPi = 3.14159265358979323846;

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
void polygon(cairo_t* cr, std::initializer_list<Pt> pts);
void polygon(cairo_t* cr, const std::vector<Pt>& pts);
void polyline(cairo_t* cr, std::initializer_list<Pt> pts);
void circle(cairo_t* cr, Pt c, double r);
// A stadium from a to b with round ends.
void capsule(cairo_t* cr, Pt a, Pt b, double radius);
// A band of varying half-width along a centre line, sampled at `samples` points.
void ribbon(cairo_t* cr, const std::function<Pt(double)>& centre,
            const std::function<double(double)>& half_width, int samples = 32);
// A smooth closed curve through the points (Catmull-Rom).
void smooth_closed(cairo_t* cr, const std::vector<Pt>& pts);
// A regular star or polygon with alternating radii.
void star(cairo_t* cr, Pt c, int points, double outer, double inner, double rotation);

Pt bezier(Pt p0, Pt p1, Pt p2, Pt p3, double t);
Pt lerp(Pt a, Pt b, double t);

}  // namespace caseroll::artgen
