/*
 * Lays out the PNG files of a folder as a grid of labelled thumbnails in one image. It loads the
 * pictures first to learn the largest width and height, then sizes the cells from that and draws
 * row by row. The vectors files and images run in parallel: entry i of one belongs to entry i of
 * the other.
 */
#include "contact_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas.hpp"

namespace caseroll::artgen {

tools::Status write_contact_sheet(const std::filesystem::path& folder,
                                  const std::filesystem::path& file) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    // A folder that can't be opened gives an empty loop, so this check has to come before the one
    // for no files.
    if (ec) return tools::Error{"cannot list " + folder.string() + ": " + ec.message()};
    if (files.empty()) return tools::Error{"no PNG files in " + folder.string()};
    std::sort(files.begin(), files.end());

    std::vector<Surface> images;
    int max_w = 1, max_h = 1;
    for (const auto& f : files) {
        Surface s(cairo_image_surface_create_from_png(f.c_str()));
        if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS)
            return tools::Error{"cannot read " + f.string()};
        max_w = std::max(max_w, cairo_image_surface_get_width(s.get()));
        max_h = std::max(max_h, cairo_image_surface_get_height(s.get()));
        images.push_back(std::move(s));
    }
    // One scale serves all pictures and is never above 1. With a largest size of 512 by 256 it is
    // 0.5, so cells are 264 by 148, seven fit in a row, and 20 pictures need (20 + 6) / 7 = 3
    // rows.
    const double fit = std::min({1.0, 256.0 / max_w, 256.0 / max_h});
    const int cell_w = static_cast<int>(max_w * fit) + 8;
    const int cell_h = static_cast<int>(max_h * fit) + 20;
    const int cols = std::max(1, std::min(static_cast<int>(images.size()), 2048 / cell_w));
    const int rows = (static_cast<int>(images.size()) + cols - 1) / cols;
    Canvas sheet = make_canvas(cols * cell_w, rows * cell_h);
    cairo_t* cr = sheet.cr.get();
    cairo_set_source_rgb(cr, 0.09, 0.09, 0.13);
    cairo_paint(cr);
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int x = static_cast<int>(i) % cols * cell_w;
        const int y = static_cast<int>(i) / cols * cell_h;
        cairo_rectangle(cr, x + 2, y + 2, cell_w - 4, cell_h - 4);
        cairo_set_source_rgb(cr, 0.14, 0.14, 0.2);
        cairo_fill(cr);
        // The scale has to end with the restore, or the label would shrink along with the picture.
        cairo_save(cr);
        cairo_translate(cr, x + 4, y + 4);
        cairo_scale(cr, fit, fit);
        cairo_set_source_surface(cr, images[i].get(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.85);
        cairo_set_font_size(cr, 11);
        cairo_move_to(cr, x + 5, y + cell_h - 6);
        cairo_show_text(cr, files[i].stem().c_str());
    }
    return write_png(sheet.surface.get(), file);
}

}  // namespace caseroll::artgen
