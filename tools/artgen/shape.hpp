#pragma once
// An item drawing as an ordered list of painted parts, built in any coordinates
// and fitted into the sprite box later.
#include <vector>

#include "canvas.hpp"
#include "catalogue.hpp"
#include "path_util.hpp"
#include "rng.hpp"

namespace caseroll::artgen {

enum class Role {
    Primary,    // carries the skin pattern
    Secondary,  // the item's second colour
    Metal,      // dark gunmetal
    Steel,      // bright polished steel (edges, bolts)
    Grip,       // rubber / wrap
    Hole,       // openings and bores
    Lens,       // glass
    DarkLine,   // stroked seams
    LightLine,  // stroked glints and strings
};

struct Part {
    Path path;
    Role role = Role::Primary;
    bool stroked = false;  // a line rather than an area
    double width = 1.0;    // line width for stroked parts
    double dim = 0.0;      // darkening for parts set back in depth
    bool even_odd = false;
    bool large_only = false;  // fine detail drawn only in the large picture
};

class ShapeBuilder {
public:
    ShapeBuilder();
    cairo_t* cr() { return canvas_.cr.get(); }

    // Capture the current path as an area or a line, then clear it.
    void fill(Role role);
    void fill_even_odd(Role role);
    void line(Role role, double width);

    // Settings applied to parts captured afterwards.
    void set_dim(double dim) { dim_ = dim; }
    void set_large_only(bool on) { large_only_ = on; }
    void reset_transform() { cairo_identity_matrix(cr()); }

    std::vector<Part> take() { return std::move(parts_); }

private:
    void capture(Part part);

    Canvas canvas_;
    std::vector<Part> parts_;
    double dim_ = 0.0;
    bool large_only_ = false;
};

// Draws `shape` with proportions varied by `rng`.
std::vector<Part> build_shape(Shape shape, Rng& rng);

void build_blade(ShapeBuilder& b, Rng& rng);
void build_axe(ShapeBuilder& b, Rng& rng);
void build_hammer(ShapeBuilder& b, Rng& rng);
void build_pistol(ShapeBuilder& b, Rng& rng);
void build_rifle(ShapeBuilder& b, Rng& rng);
void build_smg(ShapeBuilder& b, Rng& rng);
void build_shotgun(ShapeBuilder& b, Rng& rng);
void build_sniper(ShapeBuilder& b, Rng& rng);
void build_gloves(ShapeBuilder& b, Rng& rng);
void build_bow(ShapeBuilder& b, Rng& rng);

// Shared gun bits.
void trigger_guard(ShapeBuilder& b, double x, double y, double w, double h, Role role);
void pistol_grip(ShapeBuilder& b, double x, double y, double w, double len, double slant,
                 Role role);

}  // namespace caseroll::artgen
