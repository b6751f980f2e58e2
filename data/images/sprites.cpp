// Sprites: the ship, enemies, bosses, options, shots, beam, hit point, items, effects and icons.
#include <algorithm>
#include <cmath>
#include <functional>

#include "paint.h"

namespace {

// Each ship cell is 73 px square; draw_ship centres on 36.5 across, and make_ship lays out twelve
// such cells on a canvas four cells wide and three tall.
constexpr int kShipCell = 73;
constexpr int kEnemyCell = 32;
// Boss cells are 100 px square with the centre at 50; the halo ring at radius 43 and the longest
// spikes at 44 are sized to stay inside it.
constexpr int kBossCell = 100;
// Must equal the number of rows in kBossLooks: draw_boss indexes that table by stage, and
// make_bosses asks for this many cells.
constexpr int kBossCount = 8;
constexpr int kEffectCell = 140;
// Must match the length of kEffectColours, which draw_burst indexes by cell number.
constexpr int kEffectCount = 5;
constexpr int kBeamWidth = 20;
constexpr int kBeamPeriod = 700;  // the beam texture scrolls with this repeat
constexpr int kBeamHeight = 2 * kBeamPeriod;  // tall enough that two copies always cover the column
// Used both as the bar canvas height and as the end of its vertical gradient, so the gradient
// always spans the full column.
constexpr int kHpBarHeight = 6;

const Rgb kShipHull = {0.86, 0.90, 0.98};
const Rgb kShipAccent = {0.22, 0.48, 1.00};
const Rgb kShipGlass = {0.35, 0.95, 1.00};
const Rgb kFlame = {0.35, 0.75, 1.00};

// Per stage: the boss's main colour, second colour and motif.
enum class BossMotif { FrostFlame, Blades, Glitch, Orbits, Tide, Halo, Thorns, Petals };
// One row per stage: main and second colour feed the core and the motif, and motif picks the
// branch of the switch in draw_boss.
struct BossLook {
  Rgb main, second;
  BossMotif motif;
};
// Row order is stage order; entry i is drawn in cell i of the boss sheet.
const BossLook kBossLooks[kBossCount] = {
    {{0.45, 0.80, 1.00}, {1.00, 0.45, 0.20}, BossMotif::FrostFlame},
    {{0.85, 0.12, 0.22}, {0.85, 0.85, 0.95}, BossMotif::Blades},
    {{0.20, 1.00, 0.55}, {0.10, 0.10, 0.14}, BossMotif::Glitch},
    {{1.00, 0.90, 0.25}, {0.35, 0.60, 1.00}, BossMotif::Orbits},
    {{0.20, 0.55, 1.00}, {0.60, 1.00, 1.00}, BossMotif::Tide},
    {{1.00, 0.80, 0.35}, {0.45, 0.10, 0.45}, BossMotif::Halo},
    {{0.55, 0.95, 0.30}, {0.40, 0.20, 0.10}, BossMotif::Thorns},
    {{1.00, 0.50, 0.75}, {1.00, 0.95, 0.98}, BossMotif::Petals},
};

// Hit-effect cells: colour of each burst.
const Rgb kEffectColours[kEffectCount] = {
    {1.00, 0.60, 0.25}, {0.35, 0.70, 1.00}, {1.00, 0.95, 0.55}, {0.75, 0.45, 1.00}, {1.00, 0.45, 0.70}};

// ---- the ship -------------------------------------------------------------------------------------

}  // namespace

// One ship cell. bank: 0 straight, +1 rolled right, -1 rolled left; frame 0..3 animates the engines.
void draw_ship(cairo_t* cr, double bank, int frame) {
  // The centre sits 2 px below the cell middle, leaving room above for the nose at cy - 26 and
  // below for the flames that start at cy + 17.
  const double cx = kShipCell / 2.0, cy = kShipCell / 2.0 + 2;
  // Flame length per frame: 0 gives 11, 1 gives 11 + 3.5 + 1.5 = 16, 2 gives about 11, 3 gives 11
  // - 3.5 + 1.5 = 9, so the engines flicker over the four frames.
  const double flame = 11 + 3.5 * std::sin(frame * M_PI / 2) + (frame % 2) * 1.5;
  // Roll: the wing on the lower side looks shorter and darker.
  auto wing_scale = [&](int side) { return 1.0 - 0.32 * std::max(0.0, side * bank) + 0.06 * std::max(0.0, -side * bank); };
  auto wing_shade = [&](int side) { return side * bank > 0 ? 0.35 : (side * bank < 0 ? -0.2 : 0.0); };

  // Engine flames first, under the hull.
  for (int side = -1; side <= 1; side += 2) {
    // The engines sit 4.5 px off the centre line, scaled with their wing so a rolled ship's
    // engines move too: at bank +1 the right one sits at 4.5 × 0.68 ≈ 3.06 px.
    double ex = cx + side * 4.5 * wing_scale(side);
    // The tongue is captured by value as a path function so the same shape can be handed to
    // paint_glow and then rebuilt for the gradient fill below.
    auto tongue = [=](cairo_t* cr) {
      cairo_move_to(cr, ex - 2.6, cy + 17);
      cairo_curve_to(cr, ex - 2.2, cy + 17 + flame * 0.5, ex, cy + 17 + flame, ex, cy + 17 + flame);
      cairo_curve_to(cr, ex, cy + 17 + flame, ex + 2.2, cy + 17 + flame * 0.5, ex + 2.6, cy + 17);
      cairo_close_path(cr);
    };
    paint_glow(cr, kShipCell, kShipCell, tongue, kFlame, 3, 1.0);
    tongue(cr);
    // Vertical gradient from the flame root to its tip: opaque white at the nozzle fading to the
    // flame colour at alpha 0.2.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, cy + 17, 0, cy + 17 + flame);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, kFlame.r, kFlame.g, kFlame.b, 0.2);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }

  // Wings.
  for (int side = -1; side <= 1; side += 2) {
    // s carries both the mirror and the roll: negative on the left, and its size shrinks or
    // stretches every x offset of the wing outline. At bank +1 the right wing uses s = 0.68, so
    // its tip reaches cx + 15.6 instead of cx + 23.
    double s = side * wing_scale(side);
    Rgb hull = wing_shade(side) > 0 ? darken(kShipHull, wing_shade(side)) : lighten(kShipHull, -wing_shade(side));
    cairo_move_to(cr, cx + s * 4, cy - 6);
    cairo_line_to(cr, cx + s * 23, cy + 9);
    cairo_line_to(cr, cx + s * 23, cy + 14);
    cairo_line_to(cr, cx + s * 15, cy + 13);
    cairo_line_to(cr, cx + s * 6, cy + 16);
    cairo_close_path(cr);
    // The gradient runs from the wing root to its tip, ending 55% of the way to the accent blue.
    cairo_pattern_t* p = cairo_pattern_create_linear(cx, cy - 6, cx + s * 23, cy + 14);
    cairo_pattern_add_color_stop_rgb(p, 0, hull.r, hull.g, hull.b);
    Rgb tip = mix(hull, kShipAccent, 0.55);
    cairo_pattern_add_color_stop_rgb(p, 1, tip.r, tip.g, tip.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1);
    set_rgb(cr, darken(kShipAccent, 0.55));
    cairo_stroke(cr);
    // Accent stripe and wing-tip light (blinks with the frame).
    cairo_move_to(cr, cx + s * 8, cy + 2);
    cairo_line_to(cr, cx + s * 20, cy + 10);
    cairo_set_line_width(cr, 2);
    set_rgb(cr, kShipAccent);
    cairo_stroke(cr);
    // Red lamp on the left wing, green on the right.
    Rgb lamp = side < 0 ? Rgb{1, 0.3, 0.35} : Rgb{0.3, 1, 0.5};
    // Frames 0 and 1 draw a 4.5 px lamp and frames 2 and 3 a 2.5 px one, so the tip lights blink
    // once per four-frame engine cycle.
    paint_soft_disc(cr, cx + s * 22.5, cy + 11.5, frame < 2 ? 4.5 : 2.5, lamp, 1.0);
  }

  // Fuselage, shifted a little toward the raised side.
  double shift = -bank * 1.2;
  // Outline: the nose at cy - 26, widest (±6.5) at cy + 8, a flat tail 8 px wide at cy + 18. It is
  // shifted as a whole by shift.
  auto hull = [=](cairo_t* cr) {
    cairo_move_to(cr, cx + shift, cy - 26);
    cairo_curve_to(cr, cx + shift + 4, cy - 18, cx + shift + 6.5, cy - 6, cx + shift + 6.5, cy + 8);
    cairo_line_to(cr, cx + shift + 4, cy + 18);
    cairo_line_to(cr, cx + shift - 4, cy + 18);
    cairo_line_to(cr, cx + shift - 6.5, cy + 8);
    cairo_curve_to(cr, cx + shift - 6.5, cy - 6, cx + shift - 4, cy - 18, cx + shift, cy - 26);
    cairo_close_path(cr);
  };
  paint_glow(cr, kShipCell, kShipCell, hull, kShipAccent, 3, 0.6);
  hull(cr);
  // Horizontal gradient across the fuselage's full width, with a white highlight just left of the
  // middle at stop 0.45.
  cairo_pattern_t* p = cairo_pattern_create_linear(cx + shift - 6.5, 0, cx + shift + 6.5, 0);
  Rgb left = bank > 0 ? lighten(kShipHull, 0.4) : kShipHull;
  // bank 0: left plain hull, right 25% darker; bank +1: left 40% lighter, right 40% darker; bank
  // -1: left plain hull, right 40% lighter. The side the ship rolls away from catches the light.
  Rgb right = bank < 0 ? lighten(kShipHull, 0.4) : darken(kShipHull, 0.25 + 0.15 * bank);
  cairo_pattern_add_color_stop_rgb(p, 0, left.r, left.g, left.b);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 1, right.r, right.g, right.b);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 1);
  set_rgb(cr, darken(kShipAccent, 0.5));
  cairo_stroke(cr);
  // Nose stripe and canopy.
  cairo_move_to(cr, cx + shift, cy - 22);
  cairo_line_to(cr, cx + shift, cy - 14);
  cairo_set_line_width(cr, 1.6);
  set_rgb(cr, kShipAccent);
  cairo_stroke(cr);
  // The canopy is a unit circle scaled to 3.2 by 6.5 px. The path survives cairo_restore, but the
  // scale does not, so the fill and any later stroke use unscaled user space.
  cairo_save(cr);
  cairo_translate(cr, cx + shift, cy - 6);
  cairo_scale(cr, 3.2, 6.5);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  // Vertical gradient over the canopy's upper half, pale at cy - 12 and darker glass at cy; below
  // cy the last stop's colour carries on.
  cairo_pattern_t* g = cairo_pattern_create_linear(0, cy - 12, 0, cy);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.9, 1, 1);
  cairo_pattern_add_color_stop_rgb(g, 1, kShipGlass.r * 0.35, kShipGlass.g * 0.5, kShipGlass.b * 0.8);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

namespace {

void make_ship() {
  Canvas c(4 * kShipCell, 3 * kShipCell);
  // The row index is k / 4 and the frame is k % 4, so cell k = 5 draws bank +1, frame 1.
  const double banks[3] = {0, 1, -1};  // rows: straight, tilting right, tilting left
  for_each_cell(c.cr, 4, 3, kShipCell, kShipCell, 12, [&](cairo_t* cr, int k) { draw_ship(cr, banks[k / 4], k % 4); });
  save_image(c, "char/0_mine.png");
}

// ---- enemies -------------------------------------------------------------------------------------

// A winged crystal drone. facing: 0 left, 1 neutral, 2 right; frame 0..2 beats the wings.
void draw_enemy(cairo_t* cr, int facing, int frame) {
  // facing 0, 1, 2 maps to lean -1, 0, +1; the body centre then shifts 0.8 px toward the facing.
  const double lean = (facing - 1) * 1.0;  // -1 left, +1 right
  const double cx = kEnemyCell / 2.0 + lean * 0.8, cy = kEnemyCell / 2.0 + 1;
  // Indexed by frame, so frame must be 0..2; the wings open from 0.5 to 1.2 radians either side of
  // upright.
  const double spread[3] = {0.5, 0.85, 1.2};  // wing angle from upright, by frame
  const Rgb wing = {0.55, 0.90, 1.00}, core = {1.00, 0.35, 0.60};
  for (int side = -1; side <= 1; side += 2) {
    // With lean +1 the right wing (side +1) is drawn at 0.75 size and the left at full size; at
    // lean 0 both are 1.
    double reach = 1.0 - 0.25 * std::max(0.0, side * lean);  // the far wing looks shorter
    cairo_save(cr);
    cairo_translate(cr, cx + side * 2.5, cy - 1);
    cairo_rotate(cr, side * spread[frame]);
    cairo_scale(cr, 3.6 * reach, 7.6 * reach);
    // The ellipse's centre is 0.75 units up from the rotation pivot, so each wing hangs from a
    // hinge near its base and swings as spread changes.
    cairo_arc(cr, 0, -0.75, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    set_rgb(cr, wing, 0.55);
    cairo_fill_preserve(cr);
    set_rgb(cr, lighten(wing, 0.5), 0.95);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  }
  // Body: a dark shell ring around a glowing core whose shine turns with the facing.
  paint_soft_disc(cr, cx, cy, 12, core, 0.55);
  cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
  set_rgb(cr, {0.18, 0.16, 0.30});
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, 7, 0, 2 * M_PI);
  cairo_set_line_width(cr, 1.3);
  set_rgb(cr, {0.75, 0.75, 0.95});
  cairo_stroke(cr);
  // The inner circle of the radial gradient sits 1.5 × lean px off-centre, moving the bright spot
  // toward the facing.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx + lean * 1.5, cy - 1, 0.5, cx, cy, 5);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.5, core.r, core.g, core.b);
  cairo_pattern_add_color_stop_rgb(p, 1, core.r * 0.5, core.g * 0.3, core.b * 0.5);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, 4.6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // A little crest spike on top.
  cairo_move_to(cr, cx - 2, cy - 6.5);
  // The spike tip leans with the facing: lean px left or right at 12 px above the centre.
  cairo_line_to(cr, cx + lean, cy - 12);
  cairo_line_to(cr, cx + 2, cy - 6.5);
  cairo_close_path(cr);
  set_rgb(cr, {0.85, 0.85, 1.0});
  cairo_fill(cr);
}

void make_enemies() {
  Canvas c(3 * kEnemyCell, 3 * kEnemyCell);
  // facing is k / 3 and frame is k % 3, so the nine cells cover every facing and frame; cell 7 is
  // facing 2, frame 1.
  for_each_cell(c.cr, 3, 3, kEnemyCell, kEnemyCell, 9, [&](cairo_t* cr, int k) { draw_enemy(cr, k / 3, k % 3); });
  save_image(c, "enemy/0.png");
}

// ---- bosses --------------------------------------------------------------------------------------

void boss_core(cairo_t* cr, double cx, double cy, double r, Rgb main, Rgb second) {
  // The glow spreads to 2.2 times the core radius, 28.6 px for a radius of 13.
  paint_soft_disc(cr, cx, cy, r * 2.2, main, 0.6);
  // The highlight circle sits up and to the left (-0.3r, -0.35r); the edge colour is main darkened
  // by half and then mixed 30% toward second.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  Rgb m = lighten(main, 0.2), d = mix(darken(main, 0.5), second, 0.3);
  cairo_pattern_add_color_stop_rgb(p, 0.45, m.r, m.g, m.b);
  cairo_pattern_add_color_stop_rgb(p, 1, d.r, d.g, d.b);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 1.5);
  set_rgb(cr, lighten(second, 0.3), 0.9);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
}

void draw_boss(cairo_t* cr, int stage) {
  // stage picks a row of kBossLooks and so must be 0..kBossCount - 1.
  const BossLook& look = kBossLooks[stage];
  const double cx = kBossCell / 2.0, cy = kBossCell / 2.0;
  // Seeded from the stage number; only the Glitch branch draws from it.
  Rng rng(0xB055 + stage);
  // A thin halo ring behind every boss, with rune ticks.
  cairo_set_line_width(cr, 1.2);
  set_rgb(cr, lighten(look.main, 0.4), 0.6);
  cairo_arc(cr, cx, cy, 40, 0, 2 * M_PI);
  cairo_stroke(cr);
  // 24 ticks every 15°, from radius 37 out to 43 on even ticks and 40 on odd ones, so long and
  // short ticks alternate. All are stroked together below.
  for (int t = 0; t < 24; ++t) {
    double a = t * M_PI / 12;
    cairo_move_to(cr, cx + 37 * cos(a), cy + 37 * sin(a));
    cairo_line_to(cr, cx + (t % 2 ? 40 : 43) * cos(a), cy + (t % 2 ? 40 : 43) * sin(a));
  }
  cairo_stroke(cr);

  switch (look.motif) {
    case BossMotif::FrostFlame: {
      // A cold half and a hot half behind six main spikes and six short ones between them.
      paint_soft_disc(cr, cx - 10, cy, 34, look.main, 0.35);
      paint_soft_disc(cr, cx + 10, cy, 34, look.second, 0.3);
      for (int k = 0; k < 12; ++k) {
        // Twelve directions 30° apart starting at the top; with y pointing down, k = 3 points
        // right, k = 6 down and k = 9 left.
        double a = -M_PI / 2 + k * M_PI / 6;
        bool main_spike = k % 2 == 0;
        // base is the half-angle of the spike's foot on the radius-10 circle: 0.32 rad for the
        // long spikes (reach 37) and 0.22 for the short ones (reach 22).
        double reach = main_spike ? 37 : 22, base = main_spike ? 0.32 : 0.22;
        // k = 0 is the top and k = 7..11 cover the left side; k = 1..6, including the bottom
        // spike, take the hot colour.
        bool cold = k == 0 || k > 6;  // the top spike and the left side
        Rgb col = cold ? look.main : look.second;
        if (!main_spike) col = lighten(col, 0.3);
        auto spike = [=](cairo_t* cr) {
          cairo_move_to(cr, cx + 10 * cos(a - base), cy + 10 * sin(a - base));
          cairo_line_to(cr, cx + reach * cos(a), cy + reach * sin(a));
          cairo_line_to(cr, cx + 10 * cos(a + base), cy + 10 * sin(a + base));
          cairo_close_path(cr);
        };
        // The glow is given the path function; the spike is then rebuilt for the gradient fill and
        // outline.
        paint_glow(cr, kBossCell, kBossCell, spike, col, 4, 0.9);
        spike(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx, cy, cx + reach * cos(a), cy + reach * sin(a));
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, col.r, col.g, col.b);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, 0.8);
        set_rgb(cr, darken(col, 0.5), 0.8);
        cairo_stroke(cr);
      }
      boss_core(cr, cx, cy, 13, look.main, look.second);
      // The core split into a cold and a hot half.
      cairo_arc(cr, cx, cy, 8, -M_PI / 2, M_PI / 2);
      set_rgb(cr, look.second, 0.55);
      cairo_fill(cr);
      break;
    }
    case BossMotif::Blades: {
      for (int k = 0; k < 8; ++k) {
        // Eight blades 45° apart, offset by 22.5° so none points straight up.
        double a = k * M_PI / 4 + M_PI / 8;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        auto blade = [](cairo_t* cr) {
          cairo_move_to(cr, 14, -2.2);
          cairo_line_to(cr, 38, -1.5);
          cairo_line_to(cr, 44, 0);
          cairo_line_to(cr, 38, 1.5);
          cairo_line_to(cr, 14, 2.2);
          cairo_close_path(cr);
        };
        blade(cr);
        // Set while the context is rotated, so the pattern is fixed in the blade's own frame and
        // the white-to-dark shading runs across the blade's width whatever its angle.
        cairo_pattern_t* p = cairo_pattern_create_linear(0, -2, 0, 2);
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, look.second.r * 0.6, look.second.g * 0.6, look.second.b * 0.7);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        // A 3 by 9 px guard just inside the blade's root, which starts at 14.
        cairo_rectangle(cr, 11, -4.5, 3, 9);  // guard
        set_rgb(cr, look.main);
        cairo_fill(cr);
        cairo_restore(cr);
      }
      boss_core(cr, cx, cy, 12, look.main, look.second);
      break;
    }
    case BossMotif::Glitch: {
      // 28 random bars at radius 14..36; k % 3 == 0 (k = 0, 3, ..., 27, ten bars) takes the fixed
      // magenta instead of the main colour.
      for (int k = 0; k < 28; ++k) {
        double a = rng.range(0, 2 * M_PI), r = rng.range(14, 36);
        double w = rng.range(3, 10), h = rng.range(2, 5);
        set_rgb(cr, k % 3 ? look.main : Rgb{0.9, 0.2, 0.6}, rng.range(0.5, 0.95));
        cairo_rectangle(cr, cx + r * cos(a) - w / 2, cy + r * sin(a) - h / 2, w, h);
        cairo_fill(cr);
      }
      // The colours are passed swapped, so this core's body uses the second colour and its rim the
      // main one.
      boss_core(cr, cx, cy, 14, look.second, look.main);
      cairo_set_line_width(cr, 1.2);
      set_rgb(cr, look.main);
      cairo_arc(cr, cx, cy, 9, 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    }
    case BossMotif::Orbits: {
      // Set once outside the loop; each stroke happens after cairo_restore, so the 36 by 12 scale
      // does not stretch the line.
      cairo_set_line_width(cr, 1.6);
      for (int k = 0; k < 3; ++k) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, k * M_PI / 3);
        cairo_scale(cr, 36, 12);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        set_rgb(cr, look.second, 0.9);
        cairo_stroke(cr);
        // Each orbit gets a bead at its own parameter t: 0.8, 2.9 and 5.0 rad.
        double a = k * M_PI / 3, t = 0.8 + k * 2.1;
        double ex = 36 * cos(t), ey = 12 * sin(t);
        // The point (ex, ey) on the unrotated ellipse is turned by the orbit's angle a. For k = 0,
        // t = 0.8 gives (25.1, 8.6) and a = 0, so the bead sits at (cx + 25.1, cy + 8.6).
        paint_soft_disc(cr, cx + ex * cos(a) - ey * sin(a), cy + ex * sin(a) + ey * cos(a), 6, look.main, 1);
      }
      boss_core(cr, cx, cy, 13, look.main, look.second);
      break;
    }
    case BossMotif::Tide: {
      // Four rings, going outward from main toward second, thinner (2.5 down to 1.3 px) and
      // fainter (alpha 0.9 down to 0.45).
      for (int k = 0; k < 4; ++k) {
        cairo_set_line_width(cr, 2.5 - k * 0.4);
        set_rgb(cr, mix(look.main, look.second, k / 3.0), 0.9 - k * 0.15);
        // Clears the previous ring's path so the first cairo_line_to below starts a new path
        // rather than joining the last ring.
        cairo_new_path(cr);
        for (int t = 0; t <= 72; ++t) {
          // Base radius 18 + 6k with six ripples of 2.5 px per turn, phase-shifted by k so the
          // rings do not ripple in step. t runs 0..72 in 5° steps, so the last point repeats the
          // first.
          double a = t * M_PI / 36, r = 18 + k * 6 + 2.5 * sin(a * 6 + k);
          cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
        }
        cairo_close_path(cr);
        cairo_stroke(cr);
      }
      boss_core(cr, cx, cy, 13, look.main, look.second);
      break;
    }
    case BossMotif::Halo: {
      for (int side = -1; side <= 1; side += 2) {
        for (int f = 0; f < 5; ++f) {
          // Five feathers per side fanned 0.3 rad apart: on the right from -0.6 to +0.6, on the
          // left mirrored about π.
          double a = side < 0 ? M_PI + 0.6 - f * 0.3 : -0.6 + f * 0.3;
          cairo_save(cr);
          cairo_translate(cr, cx, cy);
          cairo_rotate(cr, a);
          cairo_scale(cr, 40 - f * 3, 5);
          // The unit ellipse spans 0.1..1.0 along x once scaled, so feather f runs from 0.1L to L
          // with L = 40 - 3f: 4 to 40 px for f = 0 and 2.8 to 28 px for f = 4, ±2.25 px thick.
          cairo_arc(cr, 0.55, 0, 0.45, 0, 2 * M_PI);
          cairo_restore(cr);
          set_rgb(cr, lighten(look.main, 0.3), 0.75);
          cairo_fill(cr);
        }
      }
      boss_core(cr, cx, cy, 13, look.main, look.second);
      break;
    }
    case BossMotif::Thorns: {
      cairo_set_line_width(cr, 2.2);
      // Ten thorns 36° apart, each a curve from radius 10 to radius 38, with control points swung
      // +0.5 and -0.2 rad so it bends, ending 0.3 rad past its start angle.
      for (int k = 0; k < 10; ++k) {
        double a = k * M_PI / 5;
        cairo_move_to(cr, cx + 10 * cos(a), cy + 10 * sin(a));
        cairo_curve_to(cr, cx + 22 * cos(a + 0.5), cy + 22 * sin(a + 0.5), cx + 30 * cos(a - 0.2),
                       cy + 30 * sin(a - 0.2), cx + 38 * cos(a + 0.3), cy + 38 * sin(a + 0.3));
        set_rgb(cr, look.main);
        cairo_stroke(cr);
      }
      boss_core(cr, cx, cy, 12, look.main, look.second);
      break;
    }
    case BossMotif::Petals: {
      for (int k = 0; k < 8; ++k) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, k * M_PI / 4);
        cairo_scale(cr, 9, 19);
        // The circle's centre is moved 1.1 units up before scaling, so each petal spans from 1.9
        // to 39.9 px out from the centre and is ±9 px wide.
        cairo_arc(cr, 0, -1.1, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        set_rgb(cr, mix(look.main, look.second, 0.3), 0.8);
        cairo_fill_preserve(cr);
        set_rgb(cr, look.main);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
      }
      boss_core(cr, cx, cy, 12, look.main, look.second);
      break;
    }
  }
}

void make_bosses() {
  Canvas c(kBossCount * kBossCell, kBossCell);
  // Cell k draws stage k, so the sheet is the eight bosses in kBossLooks order in a single row.
  for_each_cell(c.cr, kBossCount, 1, kBossCell, kBossCell, kBossCount, [&](cairo_t* cr, int k) { draw_boss(cr, k); });
  save_image(c, "char/boss0.png");
}

// ---- the player's weapons -------------------------------------------------------------------------

// The player's shots, options and beams are chartreuse, a hue halfway between the yellow and the
// green bullets that no bullet colour comes near, and translucent, with no white heart: they stay
// quiet under the enemy's bullets, which a player must read at a glance.
const Rgb kWeapon = {0.60, 1.00, 0.20};
const Rgb kWeaponBody = lighten(kWeapon, 0.2);    // the same hue, paler
const Rgb kWeaponLight = lighten(kWeapon, 0.55);
constexpr double kShotAlpha = 0.45;      // the shots' and the options' strongest opacity
constexpr double kBeamAlpha = 0.40;      // the beam's, at its axis

// Draws `draw` opaque in a layer of its own, then lays the layer down at `alpha`, so overlapping
// parts of one picture never add up beyond it.
void paint_translucent(cairo_t* cr, double alpha, const std::function<void(cairo_t*)>& draw) {
  // The group starts empty, so anything draw paints lands on a transparent layer;
  // cairo_pop_group_to_source replaces the current source, and callers must set a new source
  // before drawing again.
  cairo_push_group(cr);
  draw(cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, alpha);
}

// A slim lens from (cx, top) to (cx, bottom), `half_width` at its widest.
PathFn lens_path(double cx, double top, double bottom, double half_width) {
  // The curves' control points sit 30% and 75% of the way down, so the lens bulges toward its
  // lower half and both ends come to a point on the centre line.
  return [=](cairo_t* cr) {
    double a = top + (bottom - top) * 0.3, b = top + (bottom - top) * 0.75;
    cairo_move_to(cr, cx, top);
    cairo_curve_to(cr, cx + half_width, a, cx + half_width, b, cx, bottom);
    cairo_curve_to(cr, cx - half_width, b, cx - half_width, a, cx, top);
    cairo_close_path(cr);
  };
}

// A translucent streak: a faint glow, the body, and a paler line along its axis.
void paint_streak(Canvas& c, double top, double bottom, double half_width, double glow) {
  double cx = c.width / 2.0;
  PathFn body = lens_path(cx, top, bottom, half_width);
  // Glow, body and core line are drawn into one group, so where they overlap the result still tops
  // out at kShotAlpha.
  paint_translucent(c.cr, kShotAlpha, [&](cairo_t* cr) {
    paint_glow(cr, c.width, c.height, body, kWeapon, glow, 0.5);
    body(cr);
    set_rgb(cr, kWeaponBody);
    cairo_fill(cr);
    // The pale core line is inset 2 px at the top and 3 at the bottom and is 35% as wide as the
    // body.
    lens_path(cx, top + 2, bottom - 3, half_width * 0.35)(cr);
    set_rgb(cr, kWeaponLight);
    cairo_fill(cr);
  });
}

void make_shots() {
  {  // main shot: a slim streak pointing up
    Canvas c(8, 32);
    // On the 8 by 32 canvas the streak runs from y 2 to 30 about x = 4.
    paint_streak(c, 2, 30, 1.7, 1.2);
    save_image(c, "char/bl_00.png");
  }
  {  // homing shot: a short, slimmer dart
    Canvas c(8, 18);
    paint_streak(c, 1.5, 16.5, 1.5, 1.0);
    save_image(c, "char/bl_01.png");
  }
  {  // option: a thin ring with three beads, so its spin shows
    Canvas c(20, 20);
    paint_translucent(c.cr, kShotAlpha, [](cairo_t* cr) {
      cairo_set_line_width(cr, 1.4);
      set_rgb(cr, kWeaponBody);
      cairo_arc(cr, 10, 10, 6.5, 0, 2 * M_PI);
      cairo_stroke(cr);
      for (int k = 0; k < 3; ++k) {
        // Three beads 120° apart on the ring, the first at the top.
        double a = -M_PI / 2 + k * 2 * M_PI / 3;
        cairo_arc(cr, 10 + 6.5 * cos(a), 10 + 6.5 * sin(a), 2.0, 0, 2 * M_PI);
        set_rgb(cr, kWeaponLight);
        cairo_fill(cr);
      }
      cairo_arc(cr, 10, 10, 2.5, 0, 2 * M_PI);
      set_rgb(cr, kWeapon);
      cairo_fill(cr);
    });
    save_image(c, "char/ball.png");
  }
  {  // bomb shot: a slim four-pointed star
    Canvas c(32, 32);
    auto star = [](cairo_t* cr) {
      for (int k = 0; k < 8; ++k) {
        // Eight vertices alternating radius 13 and 3, giving four long points up, right, down and
        // left, with notches on the diagonals.
        double a = -M_PI / 2 + k * M_PI / 4, r = k % 2 ? 3 : 13;
        if (k == 0) cairo_move_to(cr, 16 + r * cos(a), 16 + r * sin(a));
        else cairo_line_to(cr, 16 + r * cos(a), 16 + r * sin(a));
      }
      cairo_close_path(cr);
    };
    paint_translucent(c.cr, kShotAlpha, [&](cairo_t* cr) {
      paint_glow(cr, 32, 32, star, kWeapon, 2.5, 0.6);
      star(cr);
      set_rgb(cr, kWeaponBody);
      cairo_fill(cr);
      cairo_arc(cr, 16, 16, 2.2, 0, 2 * M_PI);
      set_rgb(cr, kWeaponLight);
      cairo_fill(cr);
    });
    save_image(c, "char/bl_02.png");
  }
}

// The option beam: a thin translucent stream of light. The game draws the picture twice, 700 px
// apart, the copies overlapping in the column's upper part; only the lower 700 rows are drawn
// (the upper 700 stay clear), and they repeat seamlessly, so every row of the column shows exactly
// one copy whatever the scroll, and the beam's transparency never doubles.
void make_beam() {
  Canvas c(kBeamWidth, kBeamHeight);
  // Pending drawing must be flushed before touching the pixel memory directly, and
  // cairo_surface_mark_dirty below tells cairo the pixels changed; without either step cairo could
  // overwrite or ignore the values written here.
  cairo_surface_flush(c.surface);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(c.surface));
  // The stride is in bytes; divided by 4 it counts 32-bit pixels per row, which may exceed
  // kBeamWidth.
  int stride = cairo_image_surface_get_stride(c.surface) / 4;
  Noise3 noise(0xBEA3);
  // 700 / (2π) / 24 ≈ 4.64: the noise is sampled around a circle, so row y and row y + 700 read
  // the same point and the texture repeats with no seam.
  const double radius = kBeamPeriod / (2 * M_PI) / 24.0;  // loop in noise space, features ~24 px
  for (int y = 0; y < kBeamHeight; ++y) {
    // a goes once round the circle per 700 rows; rows 700 and 1400 would map to the same angle.
    double a = 2 * M_PI * (y % kBeamPeriod) / kBeamPeriod;
    double pulse = noise.fbm(radius * cos(a), radius * sin(a), 0.5, 3);
    // The streak noise uses a circle three times wider, for finer detail, and a separate z (7.5
    // against 0.5), so it does not follow the pulse.
    double streak = noise.fbm(radius * 3 * cos(a), radius * 3 * sin(a), 7.5, 2);
    for (int x = 0; x < kBeamWidth; ++x) {
      // Only columns whose distance from the axis is at most 3 px are drawn: x = 7..12, with d ≈
      // 0.17 at 9 and 10 and ≈ 0.83 at 7 and 12. Columns 6 and 13 give d ≈ 1.17 and are cleared.
      double d = std::fabs(x + 0.5 - kBeamWidth / 2.0) / 3.0;  // 0 at the axis, 1 at the edge
      // Rows 0..699 and every pixel outside the 6 px core are written as 0, fully transparent, so
      // the upper copy adds nothing where the copies overlap.
      if (y < kBeamPeriod || d > 1.0) {
        px[y * stride + x] = 0;
        continue;
      }
      // At the axis with pulse 0 and streak 0: pow(0.833, 1.2) ≈ 0.80, times 0.8, gives core ≈
      // 0.64.
      double core = std::clamp(std::pow(1 - d, 1.2) * (0.8 + 0.35 * pulse) + 0.2 * streak * (1 - d), 0.0, 1.0);
      Rgb col = mix(kWeaponBody, kWeaponLight, core);
      // For core 0.64 this is 0.4 × (0.35 + 0.416) ≈ 0.31; even the faintest pixel keeps 0.35 of
      // kBeamAlpha.
      double alpha = kBeamAlpha * std::clamp(0.35 + 0.65 * core, 0.0, 1.0);
      auto ch = [&](double v) { return (uint32_t)std::lround(v * alpha * 255); };
      // Packed as cairo's ARGB32 stores it: alpha in the top byte and each colour byte
      // premultiplied by alpha, since ch scales its argument by alpha before 255.
      px[y * stride + x] = ch(1) << 24 | ch(col.r) << 16 | ch(col.g) << 8 | ch(col.b);
    }
  }
  cairo_surface_mark_dirty(c.surface);
  save_image(c, "char/lazer_00.png");
}

void make_hit_point() {
  Canvas c(20, 20);
  cairo_t* cr = c.cr;
  // A red soft glow of radius 9 on the 20 px canvas, under the ring, ticks and white centre.
  paint_soft_disc(cr, 10, 10, 9, {1, 0.3, 0.35}, 0.7);
  cairo_set_line_width(cr, 1.4);
  cairo_set_source_rgb(cr, 1, 0.35, 0.4);
  cairo_arc(cr, 10, 10, 5.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  for (int k = 0; k < 4; ++k) {  // ticks, so the turn shows
    // Four ticks on the diagonals (45°, 135°, ...), from the ring at 5.5 out to 9; they are
    // stroked together at 1.6 px after the loop.
    double a = k * M_PI / 2 + M_PI / 4;
    cairo_move_to(cr, 10 + 5.5 * cos(a), 10 + 5.5 * sin(a));
    cairo_line_to(cr, 10 + 9 * cos(a), 10 + 9 * sin(a));
  }
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  cairo_arc(cr, 10, 10, 2.8, 0, 2 * M_PI);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  save_image(c, "char/atari.png");
}

// ---- items ---------------------------------------------------------------------------------------

enum class Mark { Letter, Star, Diamond };

// Cell 0: the item's core; cell 1: a four-ray sparkle that the game turns around it.
void make_item(const char* path, int cell, Rgb colour, Mark mark, const char* letter) {
  Canvas c(2 * cell, cell);
  // h is the cell's centre; cell 35 gives h = 17.5.
  double h = cell / 2.0;
  for_each_cell(c.cr, 2, 1, cell, cell, 2, [&](cairo_t* cr, int k) {
    if (k == 1) {
      paint_soft_disc(cr, h, h, h * 0.75, colour, 0.5);
      for (int r = 0; r < 4; ++r) {
        double a = r * M_PI / 2;
        // Each ray is a triangle whose tip is 1 px inside the cell edge (16.5 px for cell 35) and
        // whose base corners sit 0.16h out at ±45°; all four and the centre dot are filled
        // together in one colour.
        cairo_move_to(cr, h + (h - 1) * cos(a), h + (h - 1) * sin(a));
        cairo_line_to(cr, h + h * 0.16 * cos(a + M_PI / 4), h + h * 0.16 * sin(a + M_PI / 4));
        cairo_line_to(cr, h + h * 0.16 * cos(a - M_PI / 4), h + h * 0.16 * sin(a - M_PI / 4));
        cairo_close_path(cr);
      }
      // Starts a fresh subpath so the arc is not joined by a line to the last ray's end point.
      cairo_new_sub_path(cr);
      cairo_arc(cr, h, h, h * 0.17, 0, 2 * M_PI);
      set_rgb(cr, lighten(colour, 0.4), 0.85);
      cairo_fill(cr);
      return;
    }
    // s is the half-size of the core: 11.9 px for cell 35 and 5.1 for cell 15.
    double s = cell * 0.34;
    auto shape = [&](cairo_t* cr) {
      if (mark == Mark::Diamond) {
        // The diamond is 1.2 times taller than it is wide: ±14.28 by ±11.9 px for cell 35.
        cairo_move_to(cr, h, h - s * 1.2);
        cairo_line_to(cr, h + s, h);
        cairo_line_to(cr, h, h + s * 1.2);
        cairo_line_to(cr, h - s, h);
        cairo_close_path(cr);
      } else {
        // Otherwise a rounded square of side 2s with corner radius 0.3s (3.57 px for cell 35),
        // traced clockwise from the top-right corner.
        double r = s * 0.3;
        // Without this the first arc would be joined by a straight line from whatever current
        // point the context holds.
        cairo_new_sub_path(cr);
        cairo_arc(cr, h + s - r, h - s + r, r, -M_PI / 2, 0);
        cairo_arc(cr, h + s - r, h + s - r, r, 0, M_PI / 2);
        cairo_arc(cr, h - s + r, h + s - r, r, M_PI / 2, M_PI);
        cairo_arc(cr, h - s + r, h - s + r, r, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
      }
    };
    // Glow and outline scale with the cell: cell / 12 and cell / 24, about 2.9 and 1.5 px for cell
    // 35.
    paint_glow(cr, cell, cell, shape, colour, cell / 12.0, 1.0);
    shape(cr);
    // Vertical gradient over the core's ±s, lighter at the top and darker at the bottom.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, h - s, 0, h + s);
    Rgb top = lighten(colour, 0.35), bottom = darken(colour, 0.35);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, cell / 24.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_stroke(cr);
    if (mark == Mark::Letter) {
      // The letter is 0.55 cell high (19.25 px for cell 35), centred horizontally from its
      // measured width, with its baseline 0.36 size below the centre so the capital sits about
      // mid-cell.
      double size = cell * 0.55;
      double w = text_width(cr, "DejaVu Sans", size, true, false, letter);
      text_path(cr, "DejaVu Sans", size, true, false, h - w / 2, h + size * 0.36, letter);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
    } else if (mark == Mark::Star) {
      for (int t = 0; t < 10; ++t) {
        // A five-pointed star, outer radius 0.72s and inner 0.3s, its first point at the top.
        double a = -M_PI / 2 + t * M_PI / 5, r = t % 2 ? s * 0.3 : s * 0.72;
        if (t == 0) cairo_move_to(cr, h + r * cos(a), h + r * sin(a));
        else cairo_line_to(cr, h + r * cos(a), h + r * sin(a));
      }
      cairo_close_path(cr);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_fill(cr);
    } else {
      // The diamond mark is a white soft disc of radius 0.6s.
      paint_soft_disc(cr, h, h, s * 0.6, {1, 1, 1}, 1.0);
    }
  });
  save_image(c, path);
}

void make_items() {
  // letter is read only for Mark::Letter, so the other items pass an empty string.
  make_item("item/p0.png", 35, {1.0, 0.25, 0.25}, Mark::Letter, "P");
  make_item("item/p1.png", 35, {0.25, 0.85, 0.4}, Mark::Star, "");
  make_item("item/p2_mine.png", 15, {0.3, 0.55, 1.0}, Mark::Diamond, "");
  make_item("item/p4.png", 35, {1.0, 0.65, 0.1}, Mark::Letter, "P");
}

// ---- effects ---------------------------------------------------------------------------------------

// Five bursts: 0 a fiery ring with sparks (death puffs), the rest flashes around a dying ship.
void draw_burst(cairo_t* cr, int k) {
  // c is the cell centre, 70; the 60 px glow and the longest 64 px rays stay inside the 140 px
  // cell.
  const double c = kEffectCell / 2.0;
  Rgb col = kEffectColours[k];
  // Every burst draws sparks from this generator after its shape does, so adding or removing rng
  // calls in a shape branch moves that burst's sparks.
  Rng rng(0xEFF0 + k);
  paint_soft_disc(cr, c, c, 60, col, 0.55);
  // k % 3 picks the shape: cells 0 and 3 get a ring, 1 and 4 rays, 2 shards.
  switch (k % 3) {
    case 0: {  // ring
      // A wide tinted ring with a thin white ring drawn over the same circle at radius 42.
      cairo_set_line_width(cr, 7);
      set_rgb(cr, lighten(col, 0.3), 0.8);
      cairo_arc(cr, c, c, 42, 0, 2 * M_PI);
      cairo_stroke(cr);
      cairo_set_line_width(cr, 2.5);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
      cairo_arc(cr, c, c, 42, 0, 2 * M_PI);
      cairo_stroke(cr);
      break;
    }
    case 1: {  // rays
      for (int r = 0; r < 12; ++r) {
        // Twelve rays 30° apart, each jittered by up to 0.1 rad; even rays reach 64 px and odd
        // ones 42, with bases 6 px out at ±0.5 rad.
        double a = r * M_PI / 6 + rng.range(-0.1, 0.1), len = r % 2 ? 42 : 64;
        cairo_move_to(cr, c + len * cos(a), c + len * sin(a));
        cairo_line_to(cr, c + 6 * cos(a + 0.5), c + 6 * sin(a + 0.5));
        cairo_line_to(cr, c + 6 * cos(a - 0.5), c + 6 * sin(a - 0.5));
        cairo_close_path(cr);
      }
      set_rgb(cr, lighten(col, 0.45), 0.85);
      cairo_fill(cr);
      break;
    }
    default: {  // shards
      for (int r = 0; r < 16; ++r) {
        // Sixteen shards at random angles and distances 22..55, each a diamond 3.6s long and 1.2s
        // wide, pointed along its radial direction; all are filled together after the loop.
        double a = rng.range(0, 2 * M_PI), d = rng.range(22, 55), s = rng.range(3, 7);
        cairo_save(cr);
        cairo_translate(cr, c + d * cos(a), c + d * sin(a));
        cairo_rotate(cr, a);
        cairo_move_to(cr, s * 1.8, 0);
        cairo_line_to(cr, 0, s * 0.6);
        cairo_line_to(cr, -s * 1.8, 0);
        cairo_line_to(cr, 0, -s * 0.6);
        cairo_close_path(cr);
        cairo_restore(cr);
      }
      set_rgb(cr, lighten(col, 0.5), 0.9);
      cairo_fill(cr);
      break;
    }
  }
  // Sparks and the white-hot heart.
  for (int s = 0; s < 24; ++s) {
    // 24 sparks at distance 10..62, each 2..4.5 px, whatever shape the cell drew.
    double a = rng.range(0, 2 * M_PI), d = rng.range(10, 62);
    paint_soft_disc(cr, c + d * cos(a), c + d * sin(a), rng.range(2, 4.5), lighten(col, 0.6), 0.9);
  }
  paint_soft_disc(cr, c, c, 26, {1, 1, 1}, 0.9);
}

void make_effects() {
  Canvas c(kEffectCount * kEffectCell, kEffectCell);
  // draw_burst already takes (cairo_t*, int), so it is passed as the callback directly; cell k
  // draws burst k.
  for_each_cell(c.cr, kEffectCount, 1, kEffectCell, kEffectCell, kEffectCount, draw_burst);
  save_image(c, "enemy/hit_effect.png");
}

// The bomb pictures (loaded, never drawn in play): a spell circle and a star burst.
void make_bomb_pictures() {
  {
    Canvas c(256, 256);
    cairo_t* cr = c.cr;
    Rgb g = {0.4, 1.0, 0.7};
    paint_soft_disc(cr, 128, 128, 128, g, 0.35);
    cairo_set_line_width(cr, 2);
    set_rgb(cr, g, 0.9);
    // The three circles are stroked one by one; the hexagram's outer points touch the 104 px
    // circle.
    for (double r : {120.0, 104.0, 60.0}) {
      cairo_arc(cr, 128, 128, r, 0, 2 * M_PI);
      cairo_stroke(cr);
    }
    for (int k = 0; k < 6; ++k) {  // a hexagram
      // Each chord joins a vertex to the one 120° further on; the six chords trace two overlapping
      // triangles, which form the hexagram.
      double a = -M_PI / 2 + k * M_PI / 3, b = a + 2 * M_PI / 3;
      cairo_move_to(cr, 128 + 104 * cos(a), 128 + 104 * sin(a));
      cairo_line_to(cr, 128 + 104 * cos(b), 128 + 104 * sin(b));
    }
    cairo_stroke(cr);
    save_image(c, "effect/bom0.png");
  }
  {
    Canvas c(128, 128);
    Rgb g = {1.0, 0.9, 0.5};
    paint_soft_disc(c.cr, 64, 64, 64, g, 0.7);
    for (int k = 0; k < 16; ++k) {
      // Sixteen rays 22.5° apart, even ones to radius 62 and odd ones to 40, each based 5 px out
      // at ±0.6 rad; all are filled together.
      double a = k * M_PI / 8, r = k % 2 ? 40 : 62;
      cairo_move_to(c.cr, 64 + r * cos(a), 64 + r * sin(a));
      cairo_line_to(c.cr, 64 + 5 * cos(a + 0.6), 64 + 5 * sin(a + 0.6));
      cairo_line_to(c.cr, 64 + 5 * cos(a - 0.6), 64 + 5 * sin(a - 0.6));
      cairo_close_path(c.cr);
    }
    set_rgb(c.cr, lighten(g, 0.5), 0.9);
    cairo_fill(c.cr);
    save_image(c, "effect/bom1_mine.PNG");
  }
}

// ---- boss bar columns and panel icons --------------------------------------------------------------

void make_bar_column(const char* path, Rgb top, Rgb bottom) {
  // A single column 1 px wide and kHpBarHeight rows tall.
  Canvas c(1, kHpBarHeight);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kHpBarHeight);
  // White at the top edge, the top colour by 30% of the height (1.8 px), then down to the bottom
  // colour; cairo_paint fills the whole canvas with this gradient.
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.3, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(c.cr, p);
  cairo_paint(c.cr);
  cairo_pattern_destroy(p);
  save_image(c, path);
}

void make_icons() {
  {  // a spare life: a pink star
    Canvas c(12, 12);
    Rgb pink = {1.0, 0.45, 0.7};
    for (int t = 0; t < 10; ++t) {
      double a = -M_PI / 2 + t * M_PI / 5, r = t % 2 ? 2.4 : 5.6;
      // The star's centre is set 0.4 px low: its top point is at y 0.8 and its lower points at
      // about 10.9, so it sits about centred on the 12 px canvas.
      if (t == 0) cairo_move_to(c.cr, 6 + r * cos(a), 6.4 + r * sin(a));
      else cairo_line_to(c.cr, 6 + r * cos(a), 6.4 + r * sin(a));
    }
    cairo_close_path(c.cr);
    set_rgb(c.cr, pink);
    cairo_fill_preserve(c.cr);
    cairo_set_line_width(c.cr, 0.8);
    set_rgb(c.cr, lighten(pink, 0.6));
    cairo_stroke(c.cr);
    save_image(c, "char/life_mine.png");
  }
  {  // a bomb: a green orb with a white ring
    Canvas c(12, 12);
    Rgb green = {0.3, 1.0, 0.55};
    cairo_arc(c.cr, 6, 6, 4.6, 0, 2 * M_PI);
    // The radial highlight starts up and to the left at (4.8, 4.8) and spreads to the orb's edge
    // at 4.6.
    cairo_pattern_t* p = cairo_pattern_create_radial(4.8, 4.8, 0.4, 6, 6, 4.6);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, green.r * 0.5, green.g * 0.7, green.b * 0.5);
    cairo_set_source(c.cr, p);
    cairo_fill(c.cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(c.cr, 1);
    set_rgb(c.cr, lighten(green, 0.5));
    // The white ring at 5.2 sits just outside the 4.6 px orb.
    cairo_arc(c.cr, 6, 6, 5.2, 0, 2 * M_PI);
    cairo_stroke(c.cr);
    save_image(c, "char/bomb_mine.png");
  }
}

}  // namespace

// Each maker builds its own Canvas and writes its own image file; make_bar_column is called twice,
// once for each bar colour.
void make_sprites() {
  make_ship();
  make_hit_point();
  make_shots();
  make_beam();
  make_enemies();
  make_bosses();
  make_items();
  make_effects();
  make_bomb_pictures();
  make_bar_column("enemy/hp.png", {0.4, 1.0, 0.5}, {0.1, 0.5, 0.2});
  make_bar_column("enemy/hp_boss.png", {1.0, 0.45, 0.65}, {0.6, 0.1, 0.3});
  make_icons();
}
