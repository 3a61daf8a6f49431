// Compact guns: pistol and submachine gun.
#include <cmath>

#include "shape.hpp"

namespace caseroll::artgen {

namespace {

// Lays everything out from x0 towards the muzzle on the right: with cyl 36 and barrel 80 the
// cylinder starts at 70, the barrel at 106, and the muzzle is at 186. Grip, guard and barrel are
// captured first so that the frame overlaps their inner ends, and the cylinder goes on top of the
// frame.
void revolver(ShapeBuilder& b, Rng& rng) {
    cairo_t* cr = b.cr();
    const double barrel = rng.range(70, 96);
    const double x0 = 40;
    const double yt = 56;
    const double xc = x0 + 30;  // cylinder front-left
    const double cyl = rng.range(34, 40);
    const double xb = xc + cyl;  // barrel start

    // Curved grip swept back under the frame.
    const double drop = rng.range(62, 74);
    cairo_move_to(cr, x0 + 22, yt + 26);
    cairo_curve_to(cr, x0 + 6, yt + 38, x0 - 10, yt + drop * 0.7, x0 - 8, yt + drop);
    cairo_curve_to(cr, x0 - 6, yt + drop + 8, x0 + 10, yt + drop + 8, x0 + 16, yt + drop + 2);
    cairo_curve_to(cr, x0 + 18, yt + drop * 0.75, x0 + 30, yt + 50, x0 + 44, yt + 40);
    cairo_close_path(cr);
    b.fill(Role::Secondary);
    for (int i = 0; i < 3; ++i) {
        cairo_move_to(cr, x0 + 12 - i * 4, yt + 44 + i * 9);
        cairo_line_to(cr, x0 + 24 - i * 4, yt + 46 + i * 9);
        b.line(Role::DarkLine, 1.0);
    }
    trigger_guard(b, x0 + 38, yt + 30, 24, 20, Role::Primary);
    // Hammer spur.
    polygon(cr, {{x0 + 22, yt + 8}, {x0 + 8, yt - 4}, {x0 + 6, yt + 2}, {x0 + 18, yt + 16}});
    b.fill(Role::Metal);
    // Barrel with top rib and ejector rod housing.
    rounded_rect(cr, xb - 4, yt + 1, barrel + 4, 14, 3);
    b.fill(Role::Primary);
    rounded_rect(cr, xb, yt - 3, barrel - 2, 5, 2);
    b.fill(Role::Secondary);
    rounded_rect(cr, xb, yt + 14, barrel * 0.55, 9, 3);
    b.fill(Role::Primary);
    polygon(cr, {{xb + barrel - 10, yt - 3},
                 {xb + barrel - 8, yt - 10},
                 {xb + barrel - 3, yt - 10},
                 {xb + barrel - 2, yt - 3}});
    b.fill(Role::Metal);
    rounded_rect(cr, xb + barrel - 2, yt + 4, 4, 8, 1);
    b.fill(Role::Hole);
    // Frame around the cylinder.
    polygon(cr, {{x0 + 16, yt + 4},
                 {xc + 4, yt - 2},
                 {xb + 2, yt - 2},
                 {xb + 2, yt + 30},
                 {x0 + 44, yt + 34},
                 {x0 + 22, yt + 28}});
    b.fill(Role::Primary);
    // Cylinder with flutes.
    rounded_rect(cr, xc, yt + 2, cyl, 26, 6);
    b.fill(Role::Metal);
    for (int i = 1; i < 4; ++i) {
        // The 26 tall cylinder is cut in quarters of 6.5, and subtracting half the 3.2 height
        // centres a flute on each inner boundary: yt + 8.5, 15 and 21.5.
        rounded_rect(cr, xc + 4, yt + 2 + i * 6.5 - 1.6, cyl - 8, 3.2, 1.6);
        b.fill(Role::Hole);
    }
    circle(cr, {xc + cyl + 3, yt + 16}, 2.2);
    b.fill(Role::Steel);
    b.set_large_only(true);
    cairo_move_to(cr, xb + 2, yt + 4);
    cairo_line_to(cr, xb + barrel - 4, yt + 4);
    b.line(Role::LightLine, 1.0);
    b.set_large_only(false);
}

}  // namespace

// A 35% roll hands the whole job to the revolver, which rolls its own sizes from the draws that
// follow. Otherwise the main sizes are rolled up front and the parts go from hammer and barrel at
// the back to slide and sights in front; reordering the draws would change the picture for a given
// seed.
void build_pistol(ShapeBuilder& b, Rng& rng) {
    if (rng.chance(0.35)) {
        revolver(b, rng);
        return;
    }
    cairo_t* cr = b.cr();
    const double ls = rng.range(118, 146);
    const double hs = rng.range(24, 30);
    const double barrel = rng.range(3, 14);
    const bool comp = rng.chance(0.3);
    const double slant = rng.range(0.22, 0.36);
    const double grip_len = rng.range(58, 70);
    const double x0 = 40;
    const double yt = 50;
    const double yf = yt + hs;  // frame top

    // Hammer behind the slide.
    if (rng.chance(0.6)) {
        capsule(cr, {x0 + 2, yt + 8}, {x0 - 7, yt + 1}, 4);
        b.fill(Role::Metal);
    }
    // Barrel and optional compensator.
    rounded_rect(cr, x0 + ls - 4, yt + hs * 0.3, barrel + 4, hs * 0.42, 2);
    b.fill(Role::Metal);
    if (comp) {
        rounded_rect(cr, x0 + ls + barrel - 1, yt + 2, 16, hs - 6, 3);
        b.fill(Role::Secondary);
        for (int i = 0; i < 3; ++i) {
            rounded_rect(cr, x0 + ls + barrel + 2 + i * 4.2, yt + 4, 2.2, 6, 1);
            b.fill(Role::Hole);
        }
    }
    // Frame with dust cover and grip.
    pistol_grip(b, x0 + 6, yf + 2, 38, grip_len, slant, Role::Grip);
    {  // Grip panel following the slant.
        // Repeats the origin, length and slant passed to pistol_grip, so changes there must be
        // mirrored here. Both sides shift by dx * t, keeping the panel parallel to the grip's
        // front: for length 64 and slant 0.3 it moves 3.1 left at the top and 16.5 at the bottom.
        const double gx = x0 + 6, gy = yf + 2, dx = grip_len * slant;
        const double t1 = 0.16, t2 = 0.86;
        polygon(cr, {{gx + 7 - dx * t1, gy + grip_len * t1},
                     {gx + 28 - dx * t1, gy + grip_len * t1},
                     {gx + 28 - dx * t2, gy + grip_len * t2},
                     {gx + 7 - dx * t2, gy + grip_len * t2}});
        b.fill(Role::Secondary);
    }
    // The plate is 4 wider than the 38 wide grip and stands out 2 on each side of its shifted
    // butt.
    rounded_rect(cr, x0 + 6 - grip_len * slant - 2, yf + grip_len - 1, 42, 7, 2.5);
    b.fill(Role::Metal);
    trigger_guard(b, x0 + 42, yf + 8, 30, 22, Role::Secondary);
    // The frame's top is 2 above yf so that the slide, captured later, covers the seam; its lower
    // edge covers the open top of the guard at yf + 7.
    cairo_move_to(cr, x0 + 2, yf - 2);
    cairo_line_to(cr, x0 + ls - 6, yf - 2);
    cairo_line_to(cr, x0 + ls - 10, yf + 12);
    cairo_line_to(cr, x0 + 74, yf + 12);
    cairo_curve_to(cr, x0 + 64, yf + 12, x0 + 60, yf + 10, x0 + 56, yf + 12);
    cairo_line_to(cr, x0 + 2, yf + 10);
    cairo_close_path(cr);
    b.fill(Role::Secondary);
    if (rng.chance(0.5)) {  // accessory rail
        for (int i = 0; i < 4; ++i) {
            rounded_rect(cr, x0 + ls - 52 + i * 10, yf + 8, 6, 4, 1);
            b.fill(Role::Metal);
        }
    }

    // Slide.
    polygon(cr, {{x0, yt + 3},
                 {x0 + 3, yt},
                 {x0 + ls - 5, yt},
                 {x0 + ls, yt + 5},
                 {x0 + ls, yf},
                 {x0, yf}});
    b.fill(Role::Primary);
    // Position and length are fractions of the slide, so the port scales with it: with ls 130 it
    // starts 54.6 in and is 26 long.
    rounded_rect(cr, x0 + ls * 0.42, yt + 4, ls * 0.2, hs * 0.36, 2);
    b.fill(Role::Hole);
    for (int i = 0; i < 6; ++i) {  // serrations
        const double x = x0 + 8 + i * 4;
        cairo_move_to(cr, x, yt + 4);
        cairo_line_to(cr, x - 2, yf - 4);
        b.line(Role::DarkLine, 1.3);
    }
    cairo_move_to(cr, x0 + 4, yt + hs * 0.72);
    cairo_line_to(cr, x0 + ls - 3, yt + hs * 0.72);
    b.line(Role::DarkLine, 0.8);
    // Sights.
    rounded_rect(cr, x0 + 5, yt - 4, 9, 5, 1.5);
    rounded_rect(cr, x0 + ls - 12, yt - 4, 5, 5, 1.5);
    b.fill(Role::Metal);
    b.set_large_only(true);
    circle(cr, {x0 + 9.5, yt - 1.5}, 1.0);
    circle(cr, {x0 + ls - 9.5, yt - 1.5}, 1.0);
    b.fill(Role::Steel);
    cairo_move_to(cr, x0 + 6, yt + 2.2);
    cairo_line_to(cr, x0 + ls - 6, yt + 2.2);
    b.line(Role::LightLine, 0.8);
    circle(cr, {x0 + 22, yf + 6}, 1.6);
    circle(cr, {x0 + ls * 0.6, yf + 6}, 1.6);
    b.fill(Role::Steel);
    b.set_large_only(false);
}

// Strings stock, receiver, barrel and muzzle along x: with stock 48, rec 96 and barrel 20 the
// receiver spans 58 to 154 and the barrel ends at 174. The receiver is captured after the grip,
// guard, magazine and foregrip because it hides their upper ends, which start above its lower edge
// at yb + 12.
void build_smg(ShapeBuilder& b, Rng& rng) {
    cairo_t* cr = b.cr();
    const double rec = rng.range(86, 104);
    const double h = rng.range(26, 32);
    const double barrel = rng.range(14, 24);
    const bool suppressor = rng.chance(0.45);
    // No length is drawn without a suppressor, so the two variants take later values from
    // different points in the sequence.
    const double supp = suppressor ? rng.range(40, 56) : 0;
    const bool wire = rng.chance(0.5);
    const double stock = rng.range(42, 54);
    const bool foregrip = rng.chance(0.5);
    const double x0 = 10;
    const double xr = x0 + stock;
    const double yb = 80;
    // h moves just the top edge, as the receiver's bottom stays at yb + 12: h 30 gives a receiver
    // from y 65 to 92.
    const double top = yb - h * 0.5;

    // Stock: skeletal wire or solid.
    if (wire) {
        cairo_move_to(cr, xr, top + 6);
        cairo_line_to(cr, x0 + 4, top + 8);
        cairo_line_to(cr, x0, top + 12);
        cairo_line_to(cr, x0, yb + 22);
        cairo_line_to(cr, x0 + 6, yb + 24);
        cairo_line_to(cr, xr, yb + 6);
        cairo_close_path(cr);
        cairo_move_to(cr, xr - 8, top + 11);
        cairo_line_to(cr, x0 + 7, top + 13);
        cairo_line_to(cr, x0 + 7, yb + 14);
        cairo_line_to(cr, xr - 8, yb + 1);
        cairo_close_path(cr);
        // Both outlines run the same way round, so cairo's default winding rule would fill the
        // middle; the even-odd rule leaves it open.
        b.fill_even_odd(Role::Metal);
    } else {
        polygon(cr, {{xr, top + 4},
                     {x0 + 6, top + 6},
                     {x0, top + 10},
                     {x0, yb + 22},
                     {x0 + 8, yb + 24},
                     {xr - stock * 0.4, yb + 8},
                     {xr, yb + 8}});
        b.fill(Role::Secondary);
        // The height is worked back from top so that the pad ends at yb + 24, level with the
        // stock's lowest corner.
        rounded_rect(cr, x0 - 2, top + 8, 6, yb + 16 - top, 2);
        b.fill(Role::Grip);
    }
    // Barrel and suppressor.
    rounded_rect(cr, xr + rec - 4, yb - 6, barrel + 4, 8, 2);
    b.fill(Role::Metal);
    if (suppressor) {
        rounded_rect(cr, xr + rec + barrel - 2, yb - 10, supp, 16, 5);
        b.fill(Role::Metal);
        for (int i = 1; i < 4; ++i) {
            cairo_move_to(cr, xr + rec + barrel - 2 + supp * i / 4.0, yb - 9);
            cairo_line_to(cr, xr + rec + barrel - 2 + supp * i / 4.0, yb + 5);
            b.line(Role::DarkLine, 1.0);
        }
    } else {
        rounded_rect(cr, xr + rec + barrel - 2, yb - 8, 9, 12, 2);
        b.fill(Role::Metal);
    }
    // Magazine, angled slightly forward.
    const double mx = xr + rec * rng.range(0.46, 0.56);
    const double mlen = rng.range(40, 54);
    const double mslant = rng.range(0.0, 0.18);
    // The lower corners alone are shifted: length 50 with slant 0.1 moves them 5 towards the
    // muzzle, and the base plate below uses the same shift. The top at yb + 6 lies 6 inside the
    // receiver.
    polygon(cr, {{mx, yb + 6},
                 {mx + 14, yb + 6},
                 {mx + 14 + mlen * mslant, yb + 6 + mlen},
                 {mx + mlen * mslant, yb + 6 + mlen}});
    b.fill(Role::Secondary);
    rounded_rect(cr, mx - 1 + mlen * mslant, yb + 2 + mlen, 16, 6, 2);
    b.fill(Role::Metal);
    // Grip, guard, foregrip.
    pistol_grip(b, xr + 10, yb + 8, 18, rng.range(36, 44), rng.range(0.2, 0.32), Role::Grip);
    trigger_guard(b, xr + 28, yb + 10, 20, 17, Role::Metal);
    if (foregrip) {
        capsule(cr, {xr + rec - 16, yb + 12}, {xr + rec - 18, yb + 34}, 5.5);
        b.fill(Role::Grip);
    }
    // Receiver.
    polygon(cr, {{xr - 2, top + 2},
                 {xr + 2, top},
                 {xr + rec - 10, top},
                 {xr + rec, top + 8},
                 {xr + rec, yb + 12},
                 {xr - 2, yb + 12}});
    b.fill(Role::Primary);
    rounded_rect(cr, xr + 4, top - 5, rec - 24, 6, 2);
    b.fill(Role::Secondary);
    capsule(cr, {xr + rec * 0.62, top + 7}, {xr + rec * 0.72, top + 7}, 2.6);
    b.fill(Role::Steel);
    rounded_rect(cr, xr + rec * 0.3, top + 5, rec * 0.22, 6, 2);
    b.fill(Role::Hole);
    cairo_move_to(cr, xr + 2, yb + 2);
    cairo_line_to(cr, xr + rec - 2, yb + 2);
    b.line(Role::DarkLine, 0.8);
    // Sights.
    polygon(cr, {{xr + 6, top - 5}, {xr + 8, top - 11}, {xr + 14, top - 11}, {xr + 15, top - 5}});
    polygon(cr, {{xr + rec - 26, top - 5},
                 {xr + rec - 24, top - 11},
                 {xr + rec - 21, top - 11},
                 {xr + rec - 20, top - 5}});
    b.fill(Role::Metal);
    b.set_large_only(true);
    for (int i = 0; i < 5; ++i) {
        rounded_rect(cr, xr + rec * 0.56 + i * 5, yb + 5, 3, 5, 1);
        b.fill(Role::Hole);
    }
    cairo_move_to(cr, xr + 4, top + 2.5);
    cairo_line_to(cr, xr + rec - 12, top + 2.5);
    b.line(Role::LightLine, 0.8);
    b.set_large_only(false);
}

}  // namespace caseroll::artgen
