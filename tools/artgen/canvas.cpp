/*
 * Creates cairo images with a ready context, saves them as PNG and copies paths, handing out
 * owning handles and reporting write failures as a returned status.
 */
#include "canvas.hpp"

#include <system_error>

namespace caseroll::artgen {

Canvas make_canvas(int width, int height, cairo_format_t format) {
    Canvas c;
    c.surface.reset(cairo_image_surface_create(format, width, height));
    // The context holds its own reference to the surface, so either handle may be released first.
    c.cr.reset(cairo_create(c.surface.get()));
    c.width = width;
    c.height = height;
    cairo_set_line_join(c.cr.get(), CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c.cr.get(), CAIRO_LINE_CAP_ROUND);
    return c;
}

tools::Status write_png(cairo_surface_t* surface, const std::filesystem::path& file) {
    std::error_code ec;
    // A bare file name has no parent to create, and a folder that already exists is no error.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (ec)
        return tools::Error{"cannot create " + file.parent_path().string() + ": " + ec.message()};
    cairo_surface_flush(surface);
    const cairo_status_t st = cairo_surface_write_to_png(surface, file.c_str());
    if (st != CAIRO_STATUS_SUCCESS)
        return tools::Error{"cannot write " + file.string() + ": " + cairo_status_to_string(st)};
    return std::nullopt;
}

// cairo_copy_path converts to user space, so under the identity matrix it yields device
// coordinates. The path is not part of the saved state and survives the restore.
Path copy_device_path(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    Path p(cairo_copy_path(cr));
    cairo_restore(cr);
    return p;
}

}  // namespace caseroll::artgen
