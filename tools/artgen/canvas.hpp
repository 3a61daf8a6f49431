#pragma once
// Owning handles for cairo objects and the PNG writer.
#include <cairo.h>

#include <filesystem>
#include <memory>

#include "../common/result.hpp"

namespace caseroll::artgen {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct PathDeleter {
    void operator()(cairo_path_t* p) const { cairo_path_destroy(p); }
};
struct PatternDeleter {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};

using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;
using Path = std::unique_ptr<cairo_path_t, PathDeleter>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

// A transparent ARGB picture with a context drawing on it.
struct Canvas {
    Surface surface;
    Context cr;
    int width = 0;
    int height = 0;
};

Canvas make_canvas(int width, int height, cairo_format_t format = CAIRO_FORMAT_ARGB32);

// Writes the picture, creating parent folders.
tools::Status write_png(cairo_surface_t* surface, const std::filesystem::path& file);

// The current path of `cr` in device coordinates.
Path copy_device_path(cairo_t* cr);

}  // namespace caseroll::artgen
