// Achievement medals: a metal disc hung on a V of striped ribbon; higher tiers get a
// scalloped rim, a halo and, at the top, a gem instead of the embossed star.
#include "metal.hpp"
#include "path_util.hpp"
#include "pictures.hpp"

namespace caseroll::artgen {

namespace {

// Centre of the disc, set low on the 160 px canvas: a rim of radius 50 ends at y 150 and leaves
// the space above for the ribbon.
constexpr Pt kDisc{80, 100};

// One tier's look. Either flag switches the halo on, while jewel also replaces the star with a gem
// and adds sparkles.
struct Medal {
    const char* name;
    Metal metal;
    Rgb ribbon, stripe;
    bool scalloped;
    bool jewel;
};

// One strap from the top edge down behind the disc; the middle stripe follows it.
void strap(cairo_t* cr, Pt a, Pt b, Pt c, Pt d, Rgb ribbon, Rgb stripe) {
    // Corners go round the strap: a and b along the top, c below b, d below a. The stripe and the
    // light edge interpolate from a to b and from d to c, so another order would twist them.
    polygon(cr, {a, b, c, d});
    vertical(cr, 0, 70, lighten(ribbon, 0.12), darken(ribbon, 0.35));
    cairo_fill_preserve(cr);
    set_color(cr, darken(ribbon, 0.6));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    const double t = 0.38;
    // The stripe takes the middle 24% of the width, from 0.38 to 0.62 along both ends, and so
    // narrows together with the strap.
    polygon(cr, {lerp(a, b, t), lerp(a, b, 1 - t), lerp(d, c, 1 - t), lerp(d, c, t)});
    vertical(cr, 0, 70, stripe, darken(stripe, 0.3));
    cairo_fill(cr);
    // Thin light edges read as folded cloth.
    polyline(cr, {lerp(a, b, 0.1), lerp(d, c, 0.1)});
    set_color(cr, {1, 1, 1}, 0.18);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Only builds the outline. The shadow and the metal both use it, so they keep the same shape
// whichever rim the tier has.
void rim(cairo_t* cr, const Medal& m, Pt c, double r) {
    if (m.scalloped)
        star(cr, c, 18, r, r - 4, 0);
    else
        circle(cr, c, r);
}

Canvas medal(const Medal& m) {
    Canvas canvas = make_canvas(160, 160);
    cairo_t* cr = canvas.cr.get();
    if (m.jewel || m.scalloped) {
        // With the disc centre at y 100 this gives 60. At radius 50, where the rim ends, half the
        // opacity is left: about 0.28 with a jewel and 0.18 without.
        const double reach = 160 - kDisc.y;  // fades out right at the bottom edge
        cairo_pattern_t* h =
            cairo_pattern_create_radial(kDisc.x, kDisc.y, 40, kDisc.x, kDisc.y, reach);
        add_stop(h, 0, m.metal.base, m.jewel ? 0.55 : 0.35);
        add_stop(h, 1, m.metal.base, 0);
        use_pattern(cr, h);
        cairo_paint(cr);
    }
    // The straps cross, and the second lies on top. Their lower ends at y 66 fall inside the disc,
    // so they must be drawn before the rim that hides them.
    strap(cr, {136, 2}, {104, 2}, {70, 66}, {94, 66}, m.ribbon, m.stripe);
    strap(cr, {24, 2}, {56, 2}, {90, 66}, {66, 66}, m.ribbon, m.stripe);

    // Drop shadow, rim, then the recessed face.
    rim(cr, m, {kDisc.x, kDisc.y + 4}, 50);
    cairo_set_source_rgba(cr, 0, 0, 0.05, 0.45);
    cairo_fill(cr);
    // Same rim 4 px above its shadow. The face of radius 38 painted next leaves a metal border of
    // up to 12 px.
    rim(cr, m, kDisc, 50);
    metal_fill(cr, m.metal, kDisc.x - 50, kDisc.y - 50, kDisc.x + 50, kDisc.y + 50, 3);
    circle(cr, kDisc, 38);
    cairo_pattern_t* face =
        cairo_pattern_create_radial(kDisc.x - 12, kDisc.y - 16, 4, kDisc.x, kDisc.y, 40);
    add_stop(face, 0, lighten(m.metal.base, 0.1));
    add_stop(face, 1, darken(m.metal.base, 0.35));
    use_pattern(cr, face);
    cairo_fill_preserve(cr);
    set_color(cr, darken(m.metal.dark, 0.3), 0.8);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    circle(cr, kDisc, 33);
    set_color(cr, m.metal.dark, 0.35);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    if (m.jewel) {
        gem(cr, {kDisc.x, kDisc.y + 2}, 25, m.metal.base);
    } else {
        // A dark star 2 px below the bright one makes the relief, so it goes down first.
        star(cr, {kDisc.x, kDisc.y + 3}, 5, 24, 10, 0);
        set_color(cr, darken(m.metal.dark, 0.2), 0.5);
        cairo_fill(cr);
        star(cr, {kDisc.x, kDisc.y + 1}, 5, 24, 10, 0);
        // A lighter set of shades from the same metal, so the star stands out against the face
        // without changing hue.
        const Metal bright{lighten(m.metal.light, 0.4), lighten(m.metal.base, 0.3), m.metal.base};
        metal_fill(cr, bright, kDisc.x - 24, kDisc.y - 23, kDisc.x + 24, kDisc.y + 21, 2);
    }

    // Gloss across the upper face, like the round buttons.
    cairo_save(cr);
    // Squashing the circle gives an ellipse from y 63 to 93, which the gradient below matches in
    // unscaled coordinates after the restore.
    cairo_translate(cr, kDisc.x, kDisc.y - 22);
    cairo_scale(cr, 1, 0.5);
    circle(cr, {0, 0}, 30);
    cairo_restore(cr);
    cairo_pattern_t* gl = cairo_pattern_create_linear(0, kDisc.y - 37, 0, kDisc.y - 7);
    add_stop(gl, 0, {1, 1, 1}, 0.45);
    add_stop(gl, 1, {1, 1, 1}, 0);
    use_pattern(cr, gl);
    cairo_fill(cr);

    // The ring the ribbon passes through.
    circle(cr, {kDisc.x, kDisc.y - 52}, 8);
    // The smaller circle becomes the hole because of the even-odd rule, which has to be set before
    // the fill. It is set back afterwards as it would otherwise stay on the context.
    circle(cr, {kDisc.x, kDisc.y - 52}, 4);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    metal_fill(cr, m.metal, kDisc.x - 8, kDisc.y - 60, kDisc.x + 8, kDisc.y - 44, 1.5);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);

    if (m.jewel)
        for (const Pt p : {Pt{30, 80}, Pt{132, 92}, Pt{118, 146}}) {
            star(cr, p, 4, 9, 2, 0);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
            cairo_fill(cr);
        }
    return canvas;
}

}  // namespace

std::vector<Picture> ui_medals() {
    const Medal medals[] = {
        {"medal_bronze", bronze(), hex(0xb3262f), hex(0xf2e6d0), false, false},
        {"medal_silver", silver(), hex(0x2f4fb8), hex(0xe8ecf5), false, false},
        {"medal_gold", gold(), hex(0x6a3fd0), hex(0xffcc33), false, false},
        {"medal_platinum", platinum(), hex(0x1f7a8c), hex(0xd8f4ff), true, false},
        {"medal_diamond", diamond(), hex(0x3b2a9e), hex(0x8fe3ff), true, true},
    };
    std::vector<Picture> out;
    // Captured by value, because the loop variable refers to an array that ends with this
    // function.
    for (const Medal& m : medals) out.push_back({m.name, [m] { return medal(m); }});
    return out;
}

}  // namespace caseroll::artgen
