// Long guns: assault rifle, shotgun, sniper rifle.
#include <cmath>

#include "shape.hpp"

namespace caseroll::artgen {

namespace {

void muzzle_brake(ShapeBuilder& b, double x, double y, double len, double h) {
    rounded_rect(b.cr(), x, y - h / 2, len, h, 2);
    b.fill(Role::Metal);
    for (int i = 0; i < 2; ++i) {
        rounded_rect(b.cr(), x + 2.5 + i * len * 0.4, y - h / 2 + 1.5, len * 0.22, h - 3, 1);
        b.fill(Role::Hole);
    }
}

// x is the rear edge of the stock. The pad sticks out 2 units behind it and covers 5 units of the
// stock, so call this after the stock is filled, or the stock would paint over the pad.
void butt_pad(ShapeBuilder& b, double x, double top, double bottom) {
    rounded_rect(b.cr(), x - 2, top, 7, bottom - top, 2.5);
    b.fill(Role::Grip);
}

}  // namespace

// Builds the gun in its own units, with y growing downwards, the butt at the left and yb as the
// bore line. Parts are painted in the order they are filled, so the joints rely on later parts
// covering the ends of earlier ones. The random draws also form a sequence: adding, removing or
// moving one changes the later dimensions of existing sprites.
void build_rifle(ShapeBuilder& b, Rng& rng) {
    cairo_t* cr = b.cr();
    const double stock = rng.range(46, 60);
    const double rec = rng.range(58, 70);
    const double hg = rng.range(44, 60);
    const double barrel = rng.range(16, 30);
    const bool optic = rng.chance(0.5);
    const bool curved_mag = rng.chance(0.55);
    const bool hollow_stock = rng.chance(0.4);
    const double x0 = 8;
    // The gun is laid out as a chain from the butt: xr is the rear of the receiver and xh its
    // front. Changing one length moves everything ahead of it. The muzzle ends between 183 and
    // 239, and the renderer scales the result to fit.
    const double xr = x0 + stock;
    const double xh = xr + rec;
    const double yb = 80;

    // Barrel, gas block, front sight, brake.
    rounded_rect(cr, xh + hg - 6, yb - 3, barrel + 6, 6, 2);
    // The barrel begins 6 units behind xh + hg, and the handguard, filled later, reaches xh + hg -
    // 2, so 4 units of overlap hide the joint.
    b.fill(Role::Metal);
    polygon(cr, {{xh + hg + 2, yb - 3},
                 {xh + hg + 4, yb - 16},
                 {xh + hg + 8, yb - 16},
                 {xh + hg + 10, yb - 3}});
    b.fill(Role::Metal);
    // Starting 2 units before the barrel's end avoids a gap between barrel and brake.
    muzzle_brake(b, xh + hg + barrel - 2, yb, 13, 9);

    // Magazine.
    const double mx = xh - 26;
    const double mlen = rng.range(40, 52);
    // The bend is drawn from rng only for a curved magazine, so the two variants see different
    // values in all later draws.
    const double bend = curved_mag ? rng.range(10, 18) : 2;
    ribbon(
        cr,
        [=](double t) {
            // Squaring t makes the magazine leave the receiver almost straight and curve more
            // towards its foot: a bend of 16 shifts it by 4 halfway down and by 16 at the end. The
            // top at yb + 10 lies under the receiver, which is filled later.
            return Pt{mx + 8 + bend * t * t, yb + 10 + mlen * t};
        },
        [](double) { return 7.5; }, 16);
    b.fill(Role::Secondary);
    for (int i = 1; i <= 3; ++i) {
        const double t = i / 4.0;
        // The ribs reuse the same t * t offset as the ribbon, so they follow the curve at a
        // quarter, half and three quarters of the length. A change to one formula must be made in
        // both.
        cairo_move_to(cr, mx + 2 + bend * t * t, yb + 10 + mlen * t);
        cairo_line_to(cr, mx + 14 + bend * t * t, yb + 10 + mlen * t - 1);
        b.line(Role::DarkLine, 0.9);
    }

    // Stock.
    const double drop = rng.range(26, 36);
    cairo_move_to(cr, xr + 2, yb - 10);
    cairo_line_to(cr, x0 + 6, yb - 9);
    cairo_line_to(cr, x0, yb - 6);
    cairo_line_to(cr, x0, yb + drop);
    cairo_line_to(cr, x0 + 8, yb + drop + 2);
    cairo_curve_to(cr, x0 + stock * 0.5, yb + drop * 0.6, xr - stock * 0.25, yb + 12, xr + 2,
                   yb + 10);
    cairo_close_path(cr);
    if (hollow_stock) {
        // This second outline joins the still unfilled stock path. The even-odd rule then leaves
        // its inside empty whatever direction the two outlines run in, so the background shows
        // through.
        cairo_move_to(cr, xr - 10, yb - 4);
        cairo_line_to(cr, x0 + 14, yb - 3);
        cairo_line_to(cr, x0 + 12, yb + drop - 10);
        cairo_curve_to(cr, x0 + stock * 0.5, yb + drop * 0.4, xr - stock * 0.3, yb + 6, xr - 10,
                       yb + 4);
        cairo_close_path(cr);
        b.fill_even_odd(Role::Primary);
    } else {
        b.fill(Role::Primary);
    }
    butt_pad(b, x0, yb - 6, yb + drop + 1);

    // Grip and trigger guard.
    pistol_grip(b, xr + 8, yb + 10, 16, rng.range(34, 40), rng.range(0.3, 0.42), Role::Grip);
    // Grip and guard both start above the receiver's lower edge. The receiver is filled after them
    // and hides their upper ends.
    trigger_guard(b, xr + 24, yb + 11, 22, 15, Role::Metal);

    // Handguard with vents.
    rounded_rect(cr, xh - 2, yb - 9, hg, 20, 4);
    b.fill(Role::Primary);
    // The vents share the handguard length less 12 units. With hg = 52 each step is 10, giving
    // vents 6 wide with gaps of 4, the last ending 8 units before the handguard does.
    for (int i = 0; i < 4; ++i) {
        rounded_rect(cr, xh + 6 + i * (hg - 12) / 4.0, yb - 2, (hg - 12) / 4.0 - 4, 5, 2.5);
        b.fill(Role::Hole);
    }
    // Receiver.
    polygon(cr, {{xr, yb - 12},
                 {xh, yb - 12},
                 {xh + 2, yb - 6},
                 {xh, yb + 12},
                 {xh - 30, yb + 14},
                 {xr, yb + 12}});
    // Filled after the magazine, stock, grip and handguard because its outline covers the ends of
    // all four.
    b.fill(Role::Primary);
    rounded_rect(cr, xr + rec * 0.35, yb - 8, rec * 0.3, 7, 2);
    b.fill(Role::Hole);
    capsule(cr, {xr + rec * 0.5, yb - 4.5}, {xr + rec * 0.62, yb - 4.5}, 2.2);
    b.fill(Role::Steel);
    // Top rail.
    rounded_rect(cr, xr + 4, yb - 16, rec + hg * 0.6, 5, 1.5);
    b.fill(Role::Metal);
    // Parts added while this flag is on are dropped from the small sprite. The drawing is fitted
    // to its box after that removal, so such details should stay within the outline of the other
    // parts, or the two sizes would be scaled differently. Switch it off again before the sights,
    // which both sizes need.
    b.set_large_only(true);
    // The marks start 3 units inside the rail, and the bound stops them at least 4 units before
    // its front end.
    for (double x = xr + 7; x < xr + rec + hg * 0.6; x += 5) {
        cairo_move_to(cr, x, yb - 15.5);
        cairo_line_to(cr, x, yb - 12);
        b.line(Role::DarkLine, 1.0);
    }
    b.set_large_only(false);
    if (optic) {  // red-dot sight
        // The housing reaches down to yb - 15, one unit into the rail, so the sight does not
        // float. The iron sight's base uses the same height.
        rounded_rect(cr, xr + rec * 0.3, yb - 31, 34, 16, 5);
        b.fill(Role::Metal);
        rounded_rect(cr, xr + rec * 0.3 + 29, yb - 29, 6, 12, 2);
        b.fill(Role::Lens);
        rounded_rect(cr, xr + rec * 0.3 + 8, yb - 35, 10, 5, 1.5);
        b.fill(Role::Secondary);
    } else {  // iron rear sight
        polygon(cr,
                {{xr + 8, yb - 15}, {xr + 10, yb - 25}, {xr + 20, yb - 25}, {xr + 24, yb - 15}});
        b.fill(Role::Metal);
    }
}

namespace {

// Break-action over-under: two stacked barrels, no pump.
void double_barrel(ShapeBuilder& b, Rng& rng) {
    // Draws its own lengths instead of sharing those of the pump gun, so tuning one variant's
    // ranges leaves the other's proportions alone.
    cairo_t* cr = b.cr();
    const double stock = rng.range(62, 74);
    const double rec = rng.range(30, 36);
    const double barrel = rng.range(110, 128);
    const double x0 = 6;
    const double xr = x0 + stock;
    const double xe = xr + rec;
    const double yb = 84;
    rounded_rect(cr, xe - 4, yb - 8, barrel, 9, 3);
    b.fill(Role::Metal);
    // The lower barrel starts at yb + 1, exactly where the upper one ends, so their outlines meet
    // in a single seam.
    rounded_rect(cr, xe - 4, yb + 1, barrel, 9, 3);
    b.fill(Role::Metal);
    // The band ends flush with both muzzles at xe + barrel - 4 and stands out one unit above and
    // below the pair.
    rounded_rect(cr, xe + barrel - 10, yb - 9, 6, 20, 2);
    b.fill(Role::Steel);
    rounded_rect(cr, xe, yb - 11, barrel - 8, 3.5, 1.5);
    b.fill(Role::Secondary);
    // Forend under the barrels.
    cairo_move_to(cr, xe, yb + 8);
    cairo_line_to(cr, xe + barrel * 0.42, yb + 8);
    cairo_curve_to(cr, xe + barrel * 0.46, yb + 12, xe + barrel * 0.44, yb + 18, xe + barrel * 0.38,
                   yb + 19);
    cairo_line_to(cr, xe + 4, yb + 19);
    cairo_close_path(cr);
    // The forend's top edge is at yb + 8, two units inside the lower barrel, so no gap can show
    // between them.
    b.fill(Role::Secondary);
    // Stock with a slim wrist.
    const double drop = rng.range(30, 40);
    cairo_move_to(cr, xr + 4, yb - 8);
    cairo_curve_to(cr, xr - 20, yb - 5, x0 + 24, yb - 6, x0 + 2, yb - 4);
    cairo_line_to(cr, x0, yb + drop);
    cairo_line_to(cr, x0 + 8, yb + drop + 2);
    // The underside dips to yb + 22 and then curls up to yb + 12 under the action, which gives a
    // grip without a separate part. Both front ends of the outline lie inside the action body
    // filled later.
    cairo_curve_to(cr, x0 + stock * 0.5, yb + drop * 0.5, xr - 20, yb + 20, xr - 6, yb + 22);
    cairo_curve_to(cr, xr, yb + 20, xr + 4, yb + 16, xr + 6, yb + 12);
    cairo_close_path(cr);
    b.fill(Role::Primary);
    butt_pad(b, x0, yb - 3, yb + drop + 1);
    trigger_guard(b, xr + 8, yb + 13, 20, 14, Role::Metal);
    // Action with engraving plate and top lever.
    rounded_rect(cr, xr, yb - 10, rec + 2, 26, 6);
    b.fill(Role::Primary);
    circle(cr, {xr + rec * 0.5, yb + 3}, 6);
    b.fill(Role::Steel);
    polygon(cr, {{xr + 2, yb - 10}, {xr - 8, yb - 15}, {xr - 6, yb - 10}});
    b.fill(Role::Metal);
    b.set_large_only(true);
    // The highlight runs along the upper barrel only and stops 2 units before the steel band.
    cairo_move_to(cr, xe, yb - 5);
    cairo_line_to(cr, xe + barrel - 12, yb - 5);
    b.line(Role::LightLine, 0.9);
    b.set_large_only(false);
}

}  // namespace

void build_shotgun(ShapeBuilder& b, Rng& rng) {
    // This draw comes first, so both variants continue from the same point of the random sequence.
    // The early return keeps pump gun parts out of the double-barrelled drawing.
    if (rng.chance(0.3)) {
        double_barrel(b, rng);
        return;
    }
    cairo_t* cr = b.cr();
    const double stock = rng.range(58, 70);
    const double rec = rng.range(40, 50);
    const double barrel = rng.range(104, 124);
    const bool pistol = rng.chance(0.35);
    const bool rib = rng.chance(0.6);
    const double x0 = 6;
    const double xr = x0 + stock;
    const double xe = xr + rec;
    const double yb = 84;

    // Barrel and magazine tube.
    rounded_rect(cr, xe - 4, yb - 6, barrel, 9, 3);
    b.fill(Role::Metal);
    // The tube ends 16 units before the barrel, at xe + barrel - 20. The steel band that follows
    // straddles this end and overlaps the barrel's lower edge.
    rounded_rect(cr, xe - 4, yb + 4, barrel - 16, 8, 3);
    b.fill(Role::Metal);
    rounded_rect(cr, xe + barrel - 24, yb + 3, 7, 10, 2);
    b.fill(Role::Steel);
    if (rib) {
        rounded_rect(cr, xe, yb - 9, barrel - 6, 3.5, 1.5);
        b.fill(Role::Secondary);
    }
    circle(cr, {xe + barrel - 8, yb - 8}, 2.2);
    b.fill(Role::Steel);
    // Pump forend with ridges.
    const double fx = xe + rng.range(10, 26);
    // With these ranges the forend ends at xe + 78 at most, while the steel band starts at xe + 80
    // at the earliest. Widening either range or shortening the barrel can make them collide.
    const double flen = rng.range(40, 52);
    rounded_rect(cr, fx, yb + 1, flen, 15, 5);
    b.fill(Role::Secondary);
    // Six ridges split the forend into seven equal strips, so none falls on its rounded ends. A
    // length of 49 puts them 7 units apart.
    for (int i = 1; i < 7; ++i) {
        cairo_move_to(cr, fx + i * flen / 7, yb + 3);
        cairo_line_to(cr, fx + i * flen / 7, yb + 14);
        b.line(Role::DarkLine, 1.1);
    }

    // Stock.
    const double drop = rng.range(30, 40);
    // The pistol version has a plain angular stock plus a separate grip, while the other bends its
    // own lower edge down to yb + 26 to form one. Both keep the rear edge at x0 and end at yb +
    // drop, so the butt pad below fits either.
    if (pistol) {
        polygon(cr, {{xr + 2, yb - 7},
                     {x0 + 6, yb - 6},
                     {x0, yb - 3},
                     {x0, yb + drop},
                     {x0 + 8, yb + drop + 2},
                     {xr - 10, yb + 14},
                     {xr + 2, yb + 12}});
        b.fill(Role::Primary);
        pistol_grip(b, xr + 4, yb + 10, 18, 36, 0.32, Role::Grip);
    } else {
        cairo_move_to(cr, xr + 2, yb - 7);
        cairo_curve_to(cr, xr - 20, yb - 4, x0 + 24, yb - 6, x0 + 2, yb - 4);
        cairo_line_to(cr, x0, yb + drop);
        cairo_line_to(cr, x0 + 8, yb + drop + 2);
        cairo_curve_to(cr, x0 + stock * 0.5, yb + drop * 0.5, xr - 22, yb + 22, xr - 8, yb + 26);
        cairo_curve_to(cr, xr - 2, yb + 24, xr + 2, yb + 18, xr + 4, yb + 12);
        cairo_close_path(cr);
        b.fill(Role::Primary);
    }
    butt_pad(b, x0, yb - 3, yb + drop + 1);
    trigger_guard(b, xr + 14, yb + 12, 22, 15, Role::Metal);

    // Receiver.
    polygon(cr,
            {{xr, yb - 9}, {xe - 2, yb - 9}, {xe + 2, yb - 6}, {xe + 2, yb + 12}, {xr, yb + 14}});
    // Covers the front of the stock, the rear of both tubes and the upper end of the grip, so it
    // has to follow them.
    b.fill(Role::Primary);
    rounded_rect(cr, xr + rec * 0.3, yb - 5, rec * 0.45, 7, 2);
    b.fill(Role::Hole);
    cairo_move_to(cr, xr + 3, yb + 6);
    cairo_line_to(cr, xe - 2, yb + 6);
    b.line(Role::DarkLine, 0.8);
    b.set_large_only(true);
    // Shells 4 units wide at steps of 6 leave gaps of 2. The last ends at xr + 28, well inside
    // even the shortest receiver of 40.
    for (int i = 0; i < 4; ++i) {  // side shell holder
        capsule(cr, {xr + 8 + i * 6, yb + 9}, {xr + 8 + i * 6, yb + 12}, 2.0);
        b.fill(Role::Secondary);
    }
    cairo_move_to(cr, xe, yb - 4);
    cairo_line_to(cr, xe + barrel - 10, yb - 4);
    b.line(Role::LightLine, 0.9);
    b.set_large_only(false);
}

void build_sniper(ShapeBuilder& b, Rng& rng) {
    cairo_t* cr = b.cr();
    const double stock = rng.range(62, 72);
    const double rec = rng.range(44, 54);
    const double fore = rng.range(48, 60);
    const double barrel = rng.range(54, 70);
    const bool bipod = rng.chance(0.5);
    const double x0 = 4;
    const double xr = x0 + stock;
    const double xf = xr + rec;
    const double yb = 98;
    // Centre line of the scope. The rings take their height from yb - ys, so raising or lowering
    // the scope keeps them touching the receiver.
    const double ys = yb - 26;

    // Barrel with fluting and brake.
    rounded_rect(cr, xf - 4, yb - 3.5, fore + barrel, 7, 2);
    b.fill(Role::Metal);
    b.set_large_only(true);
    cairo_move_to(cr, xf + fore + 2, yb);
    cairo_line_to(cr, xf + fore + barrel - 10, yb);
    b.line(Role::DarkLine, 1.0);
    b.set_large_only(false);
    // The barrel ends at xf + fore + barrel - 4, exactly where the brake starts, so the two
    // offsets must change together.
    muzzle_brake(b, xf + fore + barrel - 4, yb, 16, 11);

    if (bipod) {
        // Both legs are folded back from one pivot, and their feet differ by 4 units each way so
        // that the second leg stays visible. The stock is painted later and overlaps the pivot.
        capsule(cr, {xf + fore - 8, yb + 10}, {xf + fore - 40, yb + 16}, 2.2);
        b.fill(Role::Metal);
        capsule(cr, {xf + fore - 8, yb + 10}, {xf + fore - 36, yb + 20}, 2.2);
        b.fill(Role::Metal);
    }
    // Box magazine.
    rounded_rect(cr, xr + rec * 0.45, yb + 6, 18, 16, 2);
    b.fill(Role::Metal);

    // Thumbhole stock with forestock.
    const double drop = rng.range(28, 36);
    // One outline runs from the fore-end along the underside, around the grip, up the butt and
    // back along the top. It stays unfilled until the thumbhole has been added to the same path.
    cairo_move_to(cr, xf + fore, yb - 2);
    cairo_line_to(cr, xf + fore, yb + 7);
    cairo_curve_to(cr, xf + fore - 12, yb + 12, xf, yb + 12, xr + rec * 0.3, yb + 10);
    cairo_line_to(cr, xr + 8, yb + 10);
    cairo_curve_to(cr, xr + 2, yb + 36, xr - 12, yb + 36, xr - 20, yb + 28);
    cairo_curve_to(cr, xr - stock * 0.5, yb + drop, x0 + 16, yb + drop, x0 + 6, yb + drop + 2);
    cairo_line_to(cr, x0, yb + drop);
    cairo_line_to(cr, x0, yb - 10);
    cairo_line_to(cr, x0 + 8, yb - 12);
    cairo_line_to(cr, xr - 22, yb - 12);
    cairo_curve_to(cr, xr - 12, yb - 18, xr - 4, yb - 8, xr + 2, yb - 6);
    cairo_line_to(cr, xf, yb - 6);
    cairo_line_to(cr, xf + 4, yb - 2);
    cairo_close_path(cr);
    // Thumbhole.
    cairo_move_to(cr, xr - 6, yb - 2);
    cairo_curve_to(cr, xr - 2, yb + 6, xr - 4, yb + 22, xr - 12, yb + 22);
    cairo_curve_to(cr, xr - 22, yb + 22, xr - 24, yb + 4, xr - 18, yb - 2);
    cairo_close_path(cr);
    // Even-odd filling turns the inner outline into a real opening. Filling the stock before
    // adding the hole would leave it solid.
    b.fill_even_odd(Role::Primary);
    butt_pad(b, x0, yb - 10, yb + drop + 1);
    trigger_guard(b, xr + 6, yb + 10, 20, 15, Role::Metal);
    // Cheek riser.
    rounded_rect(cr, x0 + 12, yb - 17, stock * 0.45, 6, 2.5);
    // The riser sinks one unit into the stock's top edge. Even with the shortest stock of 62 it
    // ends at x0 + 39.9, just before the hump that begins at xr - 22, here x0 + 40.
    b.fill(Role::Secondary);

    // Receiver and bolt.
    rounded_rect(cr, xr - 2, yb - 9, rec + 4, 12, 4);
    b.fill(Role::Metal);
    capsule(cr, {xr + rec * 0.2, yb - 3}, {xr + rec * 0.1 - 4, yb + 9}, 1.8);
    b.fill(Role::Steel);
    circle(cr, {xr + rec * 0.1 - 5, yb + 10}, 4);
    b.fill(Role::Steel);

    // Scope on two rings.
    const double sx = xr - rng.range(4, 14);
    const double slen = rec + rng.range(34, 50);
    for (int i = 0; i < 2; ++i) {
        // The front ring ends at sx + slen - 24, where the tube starts to widen. Each ring runs
        // from inside the tube down to yb - 6, three units into the receiver, and the tube filled
        // next covers its top.
        rounded_rect(cr, sx + 22 + i * (slen - 56), ys + 3, 10, yb - ys - 9, 2);
        b.fill(Role::Metal);
    }
    polygon(cr, {{sx, ys - 8},
                 {sx + 14, ys - 5},
                 {sx + slen - 24, ys - 5},
                 {sx + slen - 6, ys - 11},
                 {sx + slen, ys - 11},
                 {sx + slen, ys + 11},
                 {sx + slen - 6, ys + 11},
                 {sx + slen - 24, ys + 5},
                 {sx + 14, ys + 5},
                 {sx, ys + 8}});
    b.fill(Role::Metal);
    rounded_rect(cr, sx + slen * 0.42, ys - 13, 12, 9, 2);
    b.fill(Role::Secondary);
    rounded_rect(cr, sx + 18, ys - 5, slen * 0.3, 10, 2);
    b.fill(Role::Secondary);
    // The lens projects one unit past the front of the tube, so a strip of glass shows in side
    // view.
    rounded_rect(cr, sx + slen - 3, ys - 9, 4, 18, 2);
    b.fill(Role::Lens);
    b.set_large_only(true);
    cairo_move_to(cr, sx + 16, ys - 3);
    cairo_line_to(cr, sx + slen - 26, ys - 3);
    b.line(Role::LightLine, 1.0);
    b.set_large_only(false);
}

}  // namespace caseroll::artgen
