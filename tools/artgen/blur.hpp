#pragma once
#include <cairo.h>

namespace caseroll::artgen {

// Three box passes in each direction approximate a gaussian; works on A8 or ARGB32.
void blur_surface(cairo_surface_t* surface, int radius);

}  // namespace caseroll::artgen
