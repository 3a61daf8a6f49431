#pragma once
#include <cairo.h>

#include "catalogue.hpp"
#include "color.hpp"
#include "rng.hpp"

namespace caseroll::artgen {

struct Skin {
    Pattern pattern = Pattern::Solid;
    Rgb primary;
    Rgb secondary;
};

// Paints the skin over (0,0)-(w,h) of the current user space; the caller clips.
// Same `rng` state, same picture: every part of one item shares one skin.
void paint_pattern(cairo_t* cr, const Skin& skin, Rng rng, double w, double h);

void paint_solid(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_stripes(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_dots(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_waves(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_hex(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_circuit(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_camo(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_flame(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_marble(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);
void paint_stars(cairo_t* cr, const Skin& s, Rng& rng, double w, double h);

}  // namespace caseroll::artgen
