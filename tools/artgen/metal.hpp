#pragma once
// Shiny metal fills shared by badges, coins and cases.
#include <cairo.h>

#include "color.hpp"
#include "path_util.hpp"

namespace caseroll::artgen {

struct Metal {
    Rgb light, base, dark;
};

Metal bronze();
Metal silver();
Metal gold();
Metal emerald();
Metal platinum();
Metal diamond();

// Fills the current path with banded metal over the box, then outlines and bevels it.
void metal_fill(cairo_t* cr, const Metal& m, double x0, double y0, double x1, double y1,
                double outline);

// A cut gem of radius r with facet lines and a glint.
void gem(cairo_t* cr, Pt c, double r, Rgb colour);

}  // namespace caseroll::artgen
