// Gloves and bow.
#include <array>
#include <cmath>

#include "shape.hpp"

namespace caseroll::artgen {

namespace {

// One set of measurements serves both gloves, which keeps the pair matching; glove() takes no
// random numbers of its own.
struct GloveDims {
    std::array<double, 4> finger;  // lengths, index to little
    double cuff;
    bool knuckle;
    bool strap;
};

// One glove, back of the hand, fingers up, thumb on the left; origin at the wrist.
void glove(ShapeBuilder& b, const GloveDims& g) {
    cairo_t* cr = b.cr();
    constexpr std::array<double, 4> base_x{-21, -7, 7, 21};
    constexpr std::array<double, 4> fan{-7, -2, 2, 7};
    // Fingers are captured before the back of the hand, which then hides their roots at y -30.
    // Negative y is up: the second finger at length 50 runs from (-7, -30) to (-9, -80), the fan
    // values spreading the tips apart.
    for (int i = 0; i < 4; ++i) {
        const Pt root{base_x[static_cast<std::size_t>(i)], -30};
        const Pt tip{root.x + fan[static_cast<std::size_t>(i)],
                     root.y - g.finger[static_cast<std::size_t>(i)]};
        capsule(cr, root, tip, 7.0);
        b.fill(Role::Primary);
        const Pt mid = lerp(root, tip, 0.55);
        rounded_rect(cr, mid.x - 5, mid.y - 5, 10, 9, 3);
        b.fill(Role::Secondary);
        const Pt joint = lerp(root, tip, 0.82);
        cairo_move_to(cr, joint.x - 5, joint.y + 1);
        cairo_line_to(cr, joint.x + 5, joint.y - 1);
        b.line(Role::DarkLine, 1.0);
    }
    capsule(cr, {-26, 18}, {-49, -16}, 8.5);
    b.fill(Role::Primary);
    capsule(cr, {-42, -5}, {-47, -13}, 4.5);
    b.fill(Role::Secondary);

    // Back of the hand.
    cairo_move_to(cr, -29, 52);
    cairo_curve_to(cr, -33, 30, -36, 0, -30, -30);
    cairo_curve_to(cr, -26, -40, 26, -40, 30, -30);
    cairo_curve_to(cr, 34, -10, 33, 30, 28, 52);
    cairo_close_path(cr);
    b.fill(Role::Primary);
    if (g.knuckle) {
        rounded_rect(cr, -31, -42, 62, 17, 7);
        b.fill(Role::Secondary);
        // The 62 wide band splits into four steps of 15.5, so the seams land at -15.5, 0 and 15.5,
        // roughly between the fingers.
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, -31 + i * 15.5, -40);
            cairo_line_to(cr, -31 + i * 15.5, -27);
            b.line(Role::DarkLine, 1.0);
        }
    }
    // Padded panel on the back.
    cairo_move_to(cr, -18, 30);
    cairo_curve_to(cr, -22, 10, -20, -12, -14, -18);
    cairo_line_to(cr, 14, -18);
    cairo_curve_to(cr, 20, -12, 22, 10, 18, 30);
    cairo_close_path(cr);
    b.fill(Role::Secondary);
    b.set_large_only(true);
    cairo_move_to(cr, -25, 44);
    cairo_curve_to(cr, -30, 10, -28, -16, -24, -24);
    b.line(Role::LightLine, 0.8);
    b.set_large_only(false);

    // Cuff and strap.
    rounded_rect(cr, -33, 46, 66, g.cuff, 8);
    b.fill(Role::Grip);
    for (int i = 1; i < 4; ++i) {
        cairo_move_to(cr, -30, 46 + i * g.cuff / 4);
        cairo_line_to(cr, 30, 46 + i * g.cuff / 4);
        b.line(Role::DarkLine, 0.8);
    }
    if (g.strap) {
        rounded_rect(cr, -37, 52, 74, 13, 5);
        b.fill(Role::Secondary);
        rounded_rect(cr, 18, 54, 12, 9, 2);
        b.fill(Role::Steel);
    }
}

}  // namespace

void build_gloves(ShapeBuilder& b, Rng& rng) {
    GloveDims g{};
    // One factor for all four fingers varies their size but keeps their relative lengths.
    const double s = rng.range(0.9, 1.1);
    g.finger = {42 * s, 50 * s, 46 * s, 34 * s};
    g.cuff = rng.range(26, 38);
    g.knuckle = rng.chance(0.65);
    g.strap = rng.chance(0.6);
    const double spread = rng.range(0.12, 0.26);
    cairo_t* cr = b.cr();
    // The left glove sits behind, mirrored.
    cairo_translate(cr, 92, 100);
    cairo_rotate(cr, -spread);
    cairo_scale(cr, -1, 1);
    b.set_dim(0.3);
    glove(b, g);
    // Dimming and transform both persist in the builder: without these resets the front glove
    // would be darkened too and placed relative to the mirrored one.
    b.set_dim(0);
    b.reset_transform();
    cairo_translate(cr, 160, 104);
    cairo_rotate(cr, spread);
    glove(b, g);
    b.reset_transform();
}

// Layers run from the string through the arrow and limbs to the riser, so the riser hides the limb
// roots and the middle of the arrow. A compound bow skips the recurve draw, so the values rolled
// after it come one draw earlier in the sequence than for a plain bow.
void build_bow(ShapeBuilder& b, Rng& rng) {
    cairo_t* cr = b.cr();
    const bool compound = rng.chance(0.3);
    const double height = compound ? rng.range(140, 156) : rng.range(156, 176);
    const double depth = compound ? rng.range(16, 24) : rng.range(30, 44);
    const double recurve = compound ? 0 : rng.range(6, 14);
    const double rx = 90;
    const double yc = 96;
    const double tx = rx - depth;
    const double half = height / 2;
    const double thick = rng.range(7.5, 9.5);

    // String, tip to tip, behind everything.
    cairo_move_to(cr, tx + (compound ? 0 : 2), yc - half + 4);
    cairo_line_to(cr, tx + (compound ? 0 : 2), yc + half - 4);
    b.line(Role::LightLine, 1.4);

    // Arrow.
    const double ax0 = tx - 4;
    const double ax1 = 238;
    const double ay = yc - 2;
    // The shaft stops 14 short of the point and both heads reach back at least 18, giving an
    // overlap of 4.
    rounded_rect(cr, ax0, ay - 1.8, ax1 - ax0 - 14, 3.6, 1.8);
    b.fill(Role::Secondary);
    if (rng.chance(0.5)) {  // broadhead
        polygon(cr, {{ax1 - 18, ay - 2},
                     {ax1 - 22, ay - 8},
                     {ax1, ay},
                     {ax1 - 22, ay + 8},
                     {ax1 - 18, ay + 2}});
    } else {  // field point
        polygon(cr, {{ax1 - 18, ay - 3.5},
                     {ax1 - 6, ay - 3.5},
                     {ax1, ay},
                     {ax1 - 6, ay + 3.5},
                     {ax1 - 18, ay + 3.5}});
    }
    b.fill(Role::Steel);
    for (const double dir : {-1.0, 1.0}) {  // fletching
        cairo_move_to(cr, ax0 + 4, ay + dir * 1.5);
        cairo_curve_to(cr, ax0 + 2, ay + dir * 9, ax0 + 8, ay + dir * 11, ax0 + 12, ay + dir * 11);
        cairo_line_to(cr, ax0 + 30, ay + dir * 1.5);
        cairo_close_path(cr);
        b.fill(Role::Primary);
    }
    rounded_rect(cr, ax0 - 3, ay - 2.5, 6, 5, 1.5);
    b.fill(Role::Grip);

    // Limbs, curving back towards the string with recurved tips.
    for (const double dir : {-1.0, 1.0}) {
        const Pt p0{rx + 2, yc + dir * 26};
        const Pt p1{rx + 4, yc + dir * (half * 0.55)};
        const Pt p2{tx + 16, yc + dir * (half * 0.9)};
        const Pt p3{tx + 2, yc + dir * (half - 4)};
        auto centre = [=](double t) {
            // The first 85% of the limb is the cubic, rescaled to end at p3; the rest bends away
            // from the string. Both meet at p3 because u is 0 there, and with recurve 10 the tip
            // ends 12 to the right and 8 further out.
            if (t < 0.85) return bezier(p0, p1, p2, p3, t / 0.85);
            const double u = (t - 0.85) / 0.15;
            return Pt{p3.x + recurve * u * u * 1.2, p3.y + dir * (recurve * 0.8 * u)};
        };
        ribbon(
            cr, centre, [=](double t) { return thick * (1.0 - 0.62 * t) + 0.8; }, 40);
        b.fill(Role::Primary);
        if (compound) {
            circle(cr, p3, 8);
            b.fill(Role::Metal);
            circle(cr, p3, 3);
            b.fill(Role::Steel);
        } else {
            circle(cr, centre(1.0), 2.0);
            b.fill(Role::Steel);
        }
    }
    // Riser with grip and arrow shelf.
    cairo_move_to(cr, rx - 4, yc - 34);
    cairo_curve_to(cr, rx + 8, yc - 36, rx + 12, yc - 20, rx + 10, yc - 6);
    cairo_line_to(cr, rx + 10, yc + 10);
    cairo_curve_to(cr, rx + 14, yc + 22, rx + 8, yc + 36, rx - 4, yc + 34);
    cairo_curve_to(cr, rx + 2, yc + 22, rx - 2, yc + 14, rx - 4, yc + 8);
    // Cuts the shelf into the left side, from yc - 8 to yc + 1, so the arrow at yc - 2 stays
    // visible there before it passes behind the riser.
    cairo_line_to(cr, rx - 4, yc + 1);
    cairo_line_to(cr, rx + 2, yc + 1);
    cairo_line_to(cr, rx + 2, yc - 8);
    cairo_curve_to(cr, rx - 4, yc - 14, rx - 2, yc - 24, rx - 4, yc - 34);
    cairo_close_path(cr);
    b.fill(Role::Secondary);
    rounded_rect(cr, rx - 2, yc + 6, 12, 20, 4);
    b.fill(Role::Grip);
    if (rng.chance(0.5)) {  // sight pin
        capsule(cr, {rx + 10, yc - 18}, {rx + 22, yc - 18}, 2.0);
        b.fill(Role::Metal);
        circle(cr, {rx + 23, yc - 18}, 2.4);
        b.fill(Role::Lens);
    }
    b.set_large_only(true);
    for (int i = 0; i < 4; ++i) {
        cairo_move_to(cr, rx - 1, yc + 9 + i * 4.5);
        cairo_line_to(cr, rx + 9, yc + 7 + i * 4.5);
        b.line(Role::DarkLine, 0.8);
    }
    b.set_large_only(false);
}

}  // namespace caseroll::artgen
