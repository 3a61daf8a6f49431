/*
 * Turns an item description into a finished picture by building a list of vector parts, fitting
 * them to the sprite box and painting them in layers. The blurred rarity glow goes down first,
 * then a heavy outline around all solid parts, then each part in list order, so later parts cover
 * earlier ones. A shared style record carries the item, skin, pattern seed and fit matrix to the
 * painting steps. All randomness comes from the item's sprite string, so the same item gives the
 * same picture.
 */
#include "sprite.hpp"

#include <algorithm>

#include "blur.hpp"
#include "pattern.hpp"
#include "shape.hpp"

namespace caseroll::artgen {

namespace {

// Counted in unscaled sprite units. It leaves room for the outline and the glow, both of which
// reach beyond the fitted paths.
constexpr double kMargin = 12;

// Holds the item by reference, so the item must outlive it. The pattern is kept as a seed, not as
// a running generator, so that each part can restart it from the same point.
struct Style {
    const ItemArt& item;
    Skin skin;
    std::uint64_t pattern_seed;
    cairo_matrix_t fit;
    bool large;
};

// Maps the drawing's own coordinates into the sprite box, centred.
cairo_matrix_t fit_matrix(const std::vector<Part>& parts) {
    // One pixel is enough because only path geometry is measured and nothing is painted.
    Canvas scratch = make_canvas(1, 1);
    cairo_t* cr = scratch.cr.get();
    for (const Part& p : parts) cairo_append_path(cr, p.path.get());
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    cairo_path_extents(cr, &x0, &y0, &x1, &y1);
    // The smaller ratio wins so that both directions fit: a drawing of 116 by 60 allows 2 across
    // and 2.8 down, so it is scaled by 2. The lower limit of 1 prevents division by zero for an
    // empty or flat drawing.
    const double s = std::min((kSpriteWidth - 2 * kMargin) / std::max(1.0, x1 - x0),
                              (kSpriteHeight - 2 * kMargin) / std::max(1.0, y1 - y0));
    cairo_matrix_t m;
    // Cairo applies the last of these steps to a point first: the drawing's centre moves to the
    // origin, is scaled, and then moves to the middle of the sprite.
    cairo_matrix_init_translate(&m, kSpriteWidth / 2.0, kSpriteHeight / 2.0);
    cairo_matrix_scale(&m, s, s);
    cairo_matrix_translate(&m, -(x0 + x1) / 2, -(y0 + y1) / 2);
    return m;
}

// Restoring the matrix leaves the path in place, since cairo does not save paths with its state.
// Strokes made afterwards therefore measure their width in sprite units, unaffected by the fit
// scale. dy is in sprite units as well.
void append(cairo_t* cr, const Part& p, const cairo_matrix_t& fit, double dy = 0) {
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    cairo_transform(cr, &fit);
    cairo_append_path(cr, p.path.get());
    cairo_restore(cr);
}

Rgb role_color(Role role, const ItemArt& item) {
    switch (role) {
        case Role::Primary:
            return item.primary;
        case Role::Secondary:
            return item.secondary;
        case Role::Metal:
            return mix(hex(0x3b3f48), item.primary, 0.08);
        case Role::Steel:
            return hex(0xd3dae2);
        case Role::Grip:
            return mix(hex(0x25272d), item.secondary, 0.12);
        case Role::Hole:
            return hex(0x0c0d11);
        case Role::Lens:
            return hex(0x3fb8e8);
        case Role::DarkLine:
            return hex(0x000000);
        case Role::LightLine:
            return hex(0xffffff);
    }
    return {};
}

// Fills whatever clip the caller has set, so it must run inside the clip made by paint_area.
void paint_base(cairo_t* cr, const Part& p, const Style& st) {
    const Rgb c = role_color(p.role, st.item);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    if (p.role == Role::Primary) {
        // Restarting from the same seed over the full sprite area makes separate Primary parts
        // look cut from one continuous pattern.
        paint_pattern(cr, st.skin, Rng(st.pattern_seed), kSpriteWidth, kSpriteHeight);
    } else if (p.role == Role::Steel || p.role == Role::Lens) {
        cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
        const Rgb hi = p.role == Role::Lens ? hex(0xbff0ff) : hex(0xffffff);
        const Rgb lo = p.role == Role::Lens ? hex(0x0b3d6e) : hex(0x7d8893);
        add_stop(g, 0, hi);
        // The sharp change from 0.45 to 0.55 looks like a reflection on polished metal or glass.
        add_stop(g, 0.45, c);
        add_stop(g, 0.55, lo);
        add_stop(g, 1, c);
        use_pattern(cr, g);
        cairo_paint(cr);
    } else {
        set_color(cr, c);
        cairo_paint(cr);
    }
}

void paint_shading(cairo_t* cr, const Part& p, const Style& st, double line_scale) {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    // The gradient spans this part's own clip, so each part gets its own lit top and shaded
    // bottom.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    add_stop(g, 0, {1, 1, 1}, 0.30);
    add_stop(g, 0.42, {1, 1, 1}, 0.0);
    add_stop(g, 0.6, {0, 0, 0}, 0.0);
    add_stop(g, 1, {0, 0, 0}, 0.34);
    use_pattern(cr, g);
    cairo_paint(cr);
    if (st.large && (p.role == Role::Primary || p.role == Role::Secondary)) {
        // A soft diagonal sheen reads as a lacquered finish up close.
        const double w = x1 - x0;
        cairo_pattern_t* s = cairo_pattern_create_linear(x0 + w * 0.2, y0, x0 + w * 0.45, y1);
        add_stop(s, 0.35, {1, 1, 1}, 0.0);
        add_stop(s, 0.5, {1, 1, 1}, 0.16);
        add_stop(s, 0.65, {1, 1, 1}, 0.0);
        use_pattern(cr, s);
        cairo_paint(cr);
    }
    // Bevel: light on upper inner edges, shade on lower ones.
    cairo_new_path(cr);
    // Shifted down, the white stroke falls inside the part along upper edges and is clipped away
    // along lower ones. The dark stroke shifted up does the reverse.
    append(cr, p, st.fit, 1.1 * line_scale);
    cairo_set_line_width(cr, 1.6 * line_scale);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.32);
    cairo_stroke(cr);
    append(cr, p, st.fit, -1.1 * line_scale);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_stroke(cr);
}

void paint_area(cairo_t* cr, const Part& p, const Style& st, double line_scale) {
    cairo_save(cr);
    append(cr, p, st.fit);
    cairo_set_fill_rule(cr, p.even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    paint_base(cr, p, st);
    // Holes skip shading so that they stay flat and look deep.
    if (p.role != Role::Hole) paint_shading(cr, p, st, line_scale);
    if (p.dim > 0) {
        cairo_set_source_rgba(cr, 0.02, 0.02, 0.05, p.dim);
        cairo_paint(cr);
    }
    cairo_restore(cr);
    // The clip consumed the path, so it is added again. Stroking after the restore keeps the outer
    // half of the seam, which the clip would have cut off.
    append(cr, p, st.fit);
    set_color(cr, darken(role_color(p.role, st.item), 0.7), 0.9);
    cairo_set_line_width(cr, 0.9 * line_scale);
    cairo_stroke(cr);
}

void paint_line(cairo_t* cr, const Part& p, const Style& st) {
    append(cr, p, st.fit);
    // Dimmed lines fade instead of darkening: a dark line with dim 0.5 drops from 0.5 to 0.25.
    const double alpha = (p.role == Role::LightLine ? 0.6 : 0.5) * (1 - p.dim);
    set_color(cr, role_color(p.role, st.item), alpha);
    cairo_set_line_width(cr, p.width);
    cairo_stroke(cr);
}

void paint_glow(cairo_t* target, const std::vector<Part>& parts, const Style& st, int width,
                int height, double scale) {
    Canvas mask = make_canvas(width, height, CAIRO_FORMAT_A8);
    cairo_t* cr = mask.cr.get();
    cairo_scale(cr, scale, scale);
    for (const Part& p : parts)
        if (!p.stroked) append(cr, p, st.fit);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    // The blur follows the scale, 7 for the small picture and 21 for the large one, so the glow
    // keeps its proportions.
    blur_surface(mask.surface.get(), static_cast<int>(7 * scale));
    const Rgb glow = rarity_color(st.item.rarity);
    cairo_save(target);
    // The mask is already in device pixels, so it must be placed without any scaling.
    cairo_identity_matrix(target);
    set_color(target, glow, 0.95);
    cairo_mask_surface(target, mask.surface.get(), 0, 0);
    cairo_restore(target);
}

}  // namespace

Canvas render_item(const ItemArt& item, bool large) {
    Rng rng(fnv1a(item.sprite));
    Rng shape_rng = rng.fork("shape");
    std::vector<Part> parts = build_shape(item.shape, shape_rng);
    // Removal comes after building, so both sizes use the same random draws and get the same
    // shape.
    if (!large) std::erase_if(parts, [](const Part& p) { return p.large_only; });

    const double scale = large ? kLargeScale : 1;
    const double line_scale = large ? 0.8 : 1.0;
    const Style st{item,
                   {item.pattern, item.primary, item.secondary},
                   rng.fork("pattern").next(),
                   fit_matrix(parts),
                   large};
    Canvas canvas = make_canvas(static_cast<int>(kSpriteWidth * scale),
                                static_cast<int>(kSpriteHeight * scale));
    cairo_t* cr = canvas.cr.get();
    // Has to run before the canvas is scaled, because it applies the scale to its own mask.
    paint_glow(cr, parts, st, canvas.width, canvas.height, scale);
    cairo_scale(cr, scale, scale);

    // Heavy outer outline first, so inner seams stay thin.
    for (const Part& p : parts)
        if (!p.stroked) append(cr, p, st.fit);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.07);
    // The stroke is centred on the edges, so about half of it remains visible once the parts are
    // painted over it.
    cairo_set_line_width(cr, 3.4 * line_scale);
    cairo_stroke(cr);

    for (const Part& p : parts) {
        if (p.stroked)
            paint_line(cr, p, st);
        else
            paint_area(cr, p, st, line_scale);
    }
    return canvas;
}

}  // namespace caseroll::artgen
