/*
 * Blurs a cairo image in place by averaging each byte channel along rows and then columns, three
 * times over. The average uses a running sum, so the work per pixel does not grow with the radius.
 */
#include "blur.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace caseroll::artgen {

namespace {

// One running-sum box pass over `count` samples spaced `step` bytes apart.
void box_line(std::uint8_t* base, int count, int step, int radius, std::vector<int>& tmp) {
    // The line is copied first because the results overwrite base while the window still needs the
    // unblurred samples behind it.
    tmp.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) tmp[static_cast<std::size_t>(i)] = base[i * step];
    const int window = 2 * radius + 1;
    // The sum starts as the window around sample 0; positions past either end repeat the end
    // sample, so borders do not darken.
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += tmp[static_cast<std::size_t>(std::clamp(i, 0, count - 1))];
    for (int i = 0; i < count; ++i) {
        // Adding half the window rounds to nearest: with radius 1 a sum of 5 gives (5 + 1) / 3 =
        // 2.
        base[i * step] = static_cast<std::uint8_t>((sum + window / 2) / window);
        const int out = std::clamp(i - radius, 0, count - 1);
        const int in = std::clamp(i + radius + 1, 0, count - 1);
        sum += tmp[static_cast<std::size_t>(in)] - tmp[static_cast<std::size_t>(out)];
    }
}

}  // namespace

void blur_surface(cairo_surface_t* surface, int radius) {
    if (radius <= 0) return;
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const int channels = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_A8 ? 1 : 4;
    std::uint8_t* data = cairo_image_surface_get_data(surface);
    // Three passes of half the radius add up: radius 8 gives passes of 4 and a reach of 12 pixels.
    const int pass_radius = std::max(1, radius / 2);
    std::vector<int> tmp;
    for (int pass = 0; pass < 3; ++pass) {
        for (int c = 0; c < channels; ++c) {
            for (int y = 0; y < h; ++y)
                box_line(data + y * stride + c, w, channels, pass_radius, tmp);
            for (int x = 0; x < w; ++x)
                box_line(data + x * channels + c, h, stride, pass_radius, tmp);
        }
    }
    cairo_surface_mark_dirty(surface);
}

}  // namespace caseroll::artgen
