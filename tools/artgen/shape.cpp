/*
 * Turns a shape kind into an ordered list of parts by letting one drawing routine trace cairo
 * paths on a private builder. Each traced path is captured as a part with the builder's current
 * settings and then wiped, so settings must be changed before the capture call. The 1x1 canvas
 * just lends its cairo context for building paths; nothing is painted here. Parts keep their
 * capture order, which the drawing routines rely on to let later parts cover the joints of earlier
 * ones.
 */
#include "shape.hpp"

namespace caseroll::artgen {

ShapeBuilder::ShapeBuilder() : canvas_(make_canvas(1, 1)) {}

void ShapeBuilder::capture(Part part) {
    part.path = copy_device_path(cr());
    part.dim = dim_;
    part.large_only = large_only_;
    // Cairo keeps adding to the current path, so without this the next part would also contain
    // this outline.
    cairo_new_path(cr());
    parts_.push_back(std::move(part));
}

void ShapeBuilder::fill(Role role) {
    Part p;
    p.role = role;
    capture(std::move(p));
}

void ShapeBuilder::fill_even_odd(Role role) {
    Part p;
    p.role = role;
    p.even_odd = true;
    capture(std::move(p));
}

void ShapeBuilder::line(Role role, double width) {
    Part p;
    p.role = role;
    p.stroked = true;
    p.width = width;
    capture(std::move(p));
}

std::vector<Part> build_shape(Shape shape, Rng& rng) {
    ShapeBuilder b;
    switch (shape) {
        case Shape::Blade:
            build_blade(b, rng);
            break;
        case Shape::Pistol:
            build_pistol(b, rng);
            break;
        case Shape::Rifle:
            build_rifle(b, rng);
            break;
        case Shape::Smg:
            build_smg(b, rng);
            break;
        case Shape::Shotgun:
            build_shotgun(b, rng);
            break;
        case Shape::Sniper:
            build_sniper(b, rng);
            break;
        case Shape::Gloves:
            build_gloves(b, rng);
            break;
        case Shape::Axe:
            build_axe(b, rng);
            break;
        case Shape::Bow:
            build_bow(b, rng);
            break;
        case Shape::Hammer:
            build_hammer(b, rng);
            break;
    }
    // A value with no case leaves the builder untouched and gives an empty list.
    return b.take();
}

void trigger_guard(ShapeBuilder& b, double x, double y, double w, double h, Role role) {
    cairo_t* cr = b.cr();
    // Open at the top where it meets the frame.
    cairo_move_to(cr, x, y - 1);
    cairo_line_to(cr, x, y + h * 0.55);
    cairo_curve_to(cr, x, y + h * 1.05, x + w * 0.35, y + h, x + w, y + h * 0.8);
    cairo_line_to(cr, x + w + 1, y - 1);
    cairo_line_to(cr, x + w - 3, y - 1);
    cairo_line_to(cr, x + w - 3, y + h * 0.62);
    cairo_curve_to(cr, x + w * 0.35, y + h - 3.5, x + 3.5, y + h - 3, x + 3.5, y + h * 0.55);
    cairo_line_to(cr, x + 3.5, y - 1);
    cairo_close_path(cr);
    b.fill(role);
    // The trigger itself.
    cairo_move_to(cr, x + w * 0.55, y);
    cairo_curve_to(cr, x + w * 0.6, y + h * 0.35, x + w * 0.45, y + h * 0.6, x + w * 0.32,
                   y + h * 0.7);
    cairo_line_to(cr, x + w * 0.38, y + h * 0.72);
    cairo_curve_to(cr, x + w * 0.58, y + h * 0.6, x + w * 0.72, y + h * 0.4, x + w * 0.7, y);
    cairo_close_path(cr);
    b.fill(Role::Metal);
}

void pistol_grip(ShapeBuilder& b, double x, double y, double w, double len, double slant,
                 Role role) {
    cairo_t* cr = b.cr();
    const double dx = len * slant;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w, y);
    cairo_curve_to(cr, x + w - dx * 0.4, y + len * 0.4, x + w - dx * 0.8, y + len * 0.8, x + w - dx,
                   y + len);
    cairo_curve_to(cr, x + w - dx - 2, y + len + 4, x - dx + 2, y + len + 4, x - dx, y + len - 2);
    cairo_curve_to(cr, x - dx * 0.7, y + len * 0.6, x - dx * 0.2, y + len * 0.3, x - 1, y + 3);
    cairo_close_path(cr);
    b.fill(role);
    // Finger ridges on the front strap.
    for (int i = 1; i <= 3; ++i) {
        // The front strap's control points lie on one straight line, so t picks a point exactly on
        // it: with len 60 and slant 0.3, t = 0.54 gives 9.7 left and 32.4 down.
        const double t = 0.22 * i + 0.1;
        const double fx = x + w - dx * t;
        const double fy = y + len * t;
        cairo_move_to(cr, fx - w * 0.55, fy - 1.5);
        cairo_line_to(cr, fx - 1.5, fy);
        b.line(Role::DarkLine, 1.0);
    }
}

}  // namespace caseroll::artgen
