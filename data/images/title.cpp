// Title and end screens, the menu cursor, and the stage title boards.
#include <algorithm>
#include <cmath>

#include "paint.h"

namespace {

// Both full-screen canvases use this size, and every centred line on them is centred on kScreenW /
// 2 = 320.
constexpr int kScreenW = 640, kScreenH = 480;
// The menu in make_title is laid out from these values, so each label lines up with the cursor.
// Row i's centre is 270 + 100·i + 16, which gives 286 and 386.
constexpr int kCursorX = 150, kCursorY = 270, kCursorStep = 100;  // where the game draws the cursor
// This is also the width of the gap the menu text leaves for the cursor: labels start at x = 150 +
// 48 + 12 = 210.
constexpr int kCursorW = 48, kCursorH = 32;
// make_board keeps a 14-pixel margin above and below, so the dark band spans y = 14 to 106.
constexpr int kBoardW = 384, kBoardH = 120;

const char* kTitleFace = "DejaVu Serif";
const char* kTextFace = "DejaVu Sans";

struct MenuEntry {
  const char* name;
  const char* hint;
};
// make_title reads exactly entries 0 and 1, so its loop count must change together with this
// table.
const MenuEntry kMenu[] = {{"Start", "Set out for the gate of stars"}, {"Quit", "Leave the game"}};

struct StageTitle {
  const char* number;
  const char* name;
  const char* line;
  Rgb colour;
};
// make_board indexes this table directly, and make_title_screens builds boards only for 0 and 1.
const StageTitle kStages[] = {
    {"STAGE 1", "Frozen Vault of Stars", "Where cold and fire keep the watch", {0.55, 0.8, 1.0}},
    {"STAGE 2", "Sky over the Blade Field", "The last swordsman waits in the crimson dusk", {1.0, 0.5, 0.45}},
};

// Each channel is clamped to [0, 1], scaled to 0..255 and rounded. For example, 0.5 becomes
// lround(127.5) = 128. The result packs red at bit 16, green at 8 and blue at 0, with the alpha
// byte set to full.
uint32_t pack(Rgb c) {
  auto ch = [](double v) { return (uint32_t)std::lround(std::clamp(v, 0.0, 1.0) * 255); };
  return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

// A night sky with a nebula whose colours run from `top` to `bottom`, and stars.
void night_sky(Canvas& c, uint64_t seed, Rgb top, Rgb bottom, Rgb cloud) {
  Noise3 n(seed);
  // Cairo requires a flush before its pixel memory is written directly, and mark_dirty afterwards
  // so the stars drawn later see the new pixels.
  cairo_surface_flush(c.surface);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(c.surface));
  // The stride is given in bytes and can exceed the width, so rows are indexed by stride / 4 words
  // rather than by width.
  int stride = cairo_image_surface_get_stride(c.surface) / 4;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      double d = n.fbm(x / 170.0, y / 170.0, 0.7, 5) * 0.5 + 0.5;
      double w = n.fbm(x / 60.0 + 30, y / 60.0, 1.9, 3) * 0.5 + 0.5;
      // The base colour runs from top at row 0 towards bottom by row fraction. At y = 240 of 480
      // it is an even mix.
      Rgb col = mix(top, bottom, y / (double)c.height);
      // Cloud shows only where d exceeds 0.45, capped at 0.7 before the w factor. For example, d =
      // 0.75 gives 0.54, and w = 0.5 leaves that weight unchanged.
      col = mix(col, cloud, std::clamp((d - 0.45) * 1.8, 0.0, 0.7) * (0.7 + 0.6 * w));
      px[y * stride + x] = pack(col);
    }
  }
  cairo_surface_mark_dirty(c.surface);
  // A separate generator drawn from the same seed keeps the star placement reproducible for each
  // sky.
  Rng rng(seed * 31 + 7);
  // The star count scales with area: 640 × 480 / 1400 gives 219 stars on a full screen.
  for (int i = 0; i < c.width * c.height / 1400; ++i) {
    double x = rng.range(0, c.width), y = rng.range(0, c.height), s = rng.range(0.4, 1.4);
    // Normal sizes top out at 1.4, so the cross spikes for s > 1.5 appear only on this rarer,
    // larger kind.
    if (rng.uniform() < 0.06) s = rng.range(1.6, 2.4);
    paint_soft_disc(c.cr, x, y, s * 2.5, {0.8, 0.85, 1.0}, 0.35);
    cairo_arc(c.cr, x, y, s * 0.55, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 1, 1, 1, 0.9);
    cairo_fill(c.cr);
    if (s > 1.5) {
      cairo_set_line_width(c.cr, 0.7);
      cairo_set_source_rgba(c.cr, 0.85, 0.9, 1, 0.5);
      cairo_move_to(c.cr, x - s * 4, y);
      cairo_line_to(c.cr, x + s * 4, y);
      cairo_move_to(c.cr, x, y - s * 4);
      cairo_line_to(c.cr, x, y + s * 4);
      cairo_stroke(c.cr);
    }
  }
}

// Text with a glow, a dark edge and a vertical gradient from `top` to `bottom`.
void fancy_text(Canvas& c, const char* face, double size, bool bold, bool italic, double x, double baseline,
                const char* text, Rgb top, Rgb bottom, Rgb glow, double edge) {
  // The path is rebuilt on each call because paint_glow takes a path builder, and the gradient
  // fill below needs the path again.
  auto path = [&](cairo_t* cr) { text_path(cr, face, size, bold, italic, x, baseline, text); };
  paint_glow(c.cr, c.width, c.height, path, glow, size * 0.25, 0.9);
  path(c.cr);
  // An edge of 0 skips the dark outline; the stage-number line on the boards uses this.
  // stroke_preserve keeps the path for the fill.
  if (edge > 0) {
    cairo_set_line_width(c.cr, edge);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(c.cr, 0.02, 0.02, 0.08, 0.9);
    cairo_stroke_preserve(c.cr);
  }
  // The gradient spans 0.8 × size above the baseline down to the baseline. For the 50-point title
  // at baseline 100 that is y = 60..100, and pixels beyond it take the end colours.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, baseline - size * 0.8, 0, baseline);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(c.cr, p);
  cairo_fill(c.cr);
  cairo_pattern_destroy(p);
}

double centred_x(cairo_t* cr, const char* face, double size, bool bold, bool italic, const char* text,
                 double centre) {
  // Callers must pass the same face, size and style they draw with, or the measured width will not
  // match the drawn text.
  return centre - text_width(cr, face, size, bold, italic, text) / 2;
}

// This draw is always non-bold. The outline's alpha is 70% of the fill's, so faded text fades its
// edge too.
void plain_text(cairo_t* cr, const char* face, double size, bool italic, double x, double baseline,
                const char* text, Rgb colour, double alpha) {
  text_path(cr, face, size, false, italic, x, baseline, text);
  cairo_set_line_width(cr, 2.5);
  cairo_set_source_rgba(cr, 0, 0, 0.05, 0.7 * alpha);
  cairo_stroke_preserve(cr);
  set_rgb(cr, colour, alpha);
  cairo_fill(cr);
}

// A large copy of the ship, rendered at cell size then scaled, so its glow stays soft.
void big_ship(cairo_t* cr, double cx, double cy, double scale, double alpha) {
  // The ship is drawn on a 73-pixel canvas, and the −36.5 offset below puts that canvas's centre
  // at (cx, cy) after scaling.
  Canvas ship(73, 73);
  draw_ship(ship.cr, 0, 1);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, ship.surface, -36.5, -36.5);
  // The filter applies to the current source, so it must be set after set_source_surface; it
  // smooths the upscaling.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// Two circles 12 pixels apart, with 96 marks every 3.75° on the middle radius r − 6. Every fourth
// mark is a dot (24 in all) and the other 72 are 6-pixel radial ticks.
void ring_of_runes(cairo_t* cr, double cx, double cy, double r, Rgb col, double alpha) {
  cairo_set_line_width(cr, 1.2);
  set_rgb(cr, col, alpha);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r - 12, 0, 2 * M_PI);
  cairo_stroke(cr);
  for (int k = 0; k < 96; ++k) {
    double a = k * M_PI / 48, m = r - 6;
    if (k % 4 == 0) {
      cairo_arc(cr, cx + m * cos(a), cy + m * sin(a), 1.6, 0, 2 * M_PI);
      cairo_fill(cr);
    } else {
      cairo_move_to(cr, cx + (m - 3) * cos(a), cy + (m - 3) * sin(a));
      cairo_line_to(cr, cx + (m + 3) * cos(a), cy + (m + 3) * sin(a));
      cairo_stroke(cr);
    }
  }
}

void make_title() {
  Canvas c(kScreenW, kScreenH);
  // A different seed from the end screen's 702 keeps the two skies from matching.
  night_sky(c, 701, {0.10, 0.04, 0.20}, {0.01, 0.02, 0.08}, {0.20, 0.30, 0.70});
  cairo_t* cr = c.cr;
  // The star gate behind the ship.
  paint_soft_disc(cr, 470, 300, 190, {0.3, 0.5, 1.0}, 0.25);
  ring_of_runes(cr, 470, 300, 165, {0.6, 0.8, 1.0}, 0.35);
  ring_of_runes(cr, 470, 300, 115, {1.0, 0.75, 0.5}, 0.25);
  // The ship is drawn last of the gate group, 20 pixels below the rings' centre, so it sits over
  // them.
  big_ship(cr, 470, 320, 2.6, 0.95);

  // The game's name.
  const double title_size = 50;
  const char* words[2] = {"STELLAR", "CANTICLE"};
  double y0 = 100;
  for (int i = 0; i < 2; ++i) {
    // The two words are centred at x = 280 and 360, making a staggered pair, with baselines 100
    // and 158.
    double x = centred_x(cr, kTitleFace, title_size, true, false, words[i], kScreenW / 2.0 - 40 + i * 80);
    fancy_text(c, kTitleFace, title_size, true, false, x, y0 + i * 58, words[i], {1, 1, 1}, {0.55, 0.75, 1.0},
               {0.25, 0.45, 1.0}, 4);
  }
  const char* sub = "~ a hymn for the gate of stars ~";
  // The subtitle is measured as italic non-bold, which matches plain_text's fixed non-bold draw.
  // Its baseline is y = 192.
  plain_text(cr, kTitleFace, 16, true, centred_x(cr, kTitleFace, 16, false, true, sub, kScreenW / 2.0),
             y0 + 92, sub, {1.0, 0.85, 0.6}, 0.95);

  // The menu: each entry beside the cursor's place.
  for (int i = 0; i < 2; ++i) {
    // The label's baseline is mid + 11, the underline sits at mid + 17 and the hint at mid + 32,
    // all relative to the cursor row's centre.
    double mid = kCursorY + i * kCursorStep + kCursorH / 2.0;
    double x = kCursorX + kCursorW + 12;
    fancy_text(c, kTitleFace, 32, true, true, x, mid + 11, kMenu[i].name, {1, 1, 1}, {0.75, 0.85, 1.0},
               {0.3, 0.5, 1.0}, 3);
    // The underline fades from 0.9 alpha to nothing over its 220-pixel length.
    cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + 220, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.6, 0.75, 1.0, 0.9);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.6, 0.75, 1.0, 0.0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, x, mid + 17, 220, 1.2);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    plain_text(cr, kTextFace, 12, true, x + 2, mid + 32, kMenu[i].hint, {0.8, 0.85, 1.0}, 0.85);
  }
  const char* keys = "Z / Enter: choose     Up / Down: move     Esc: quit";
  plain_text(cr, kTextFace, 12, false, centred_x(cr, kTextFace, 12, false, false, keys, kScreenW / 2.0), 468, keys,
             {0.7, 0.75, 0.9}, 0.9);
  save_image(c, "board/title.png");
}

// The cursor: a bright star with a tail, pointing at the entry to its right.
void make_cursor() {
  Canvas c(kCursorW, kCursorH);
  cairo_t* cr = c.cr;
  // The star sits at x = 32 so the tail, starting at x = 2, trails to its left.
  const double cx = 32, cy = kCursorH / 2.0;
  cairo_pattern_t* tail = cairo_pattern_create_linear(2, 0, cx, 0);
  cairo_pattern_add_color_stop_rgba(tail, 0, 0.4, 0.6, 1.0, 0.0);
  cairo_pattern_add_color_stop_rgba(tail, 1, 0.6, 0.8, 1.0, 0.9);
  cairo_move_to(cr, 2, cy);
  cairo_line_to(cr, cx, cy - 4.5);
  cairo_line_to(cr, cx, cy + 4.5);
  cairo_close_path(cr);
  cairo_set_source(cr, tail);
  cairo_fill(cr);
  cairo_pattern_destroy(tail);
  // Radius 12 on even k and 4 on odd k gives four long points at the right angles and four short
  // diagonal ones.
  auto star = [=](cairo_t* cr) {
    for (int k = 0; k < 8; ++k) {
      double a = k * M_PI / 4, r = k % 2 ? 4 : 12;
      if (k == 0) cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
      else cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
    }
    cairo_close_path(cr);
  };
  // The glow is painted before the white fill so it stays behind the star.
  paint_glow(cr, kCursorW, kCursorH, star, {0.4, 0.7, 1.0}, 4, 1.0);
  star(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  paint_soft_disc(cr, cx, cy, 5, {1.0, 0.85, 0.5}, 1.0);
  save_image(c, "board/cursor.png");
}

void make_end() {
  Canvas c(kScreenW, kScreenH);
  night_sky(c, 702, {0.02, 0.03, 0.12}, {0.30, 0.12, 0.20}, {0.55, 0.35, 0.60});
  cairo_t* cr = c.cr;
  // Dawn over the horizon.
  cairo_pattern_t* dawn = cairo_pattern_create_radial(kScreenW / 2.0, 560, 40, kScreenW / 2.0, 560, 380);
  cairo_pattern_add_color_stop_rgba(dawn, 0, 1.0, 0.85, 0.6, 0.9);
  cairo_pattern_add_color_stop_rgba(dawn, 0.5, 1.0, 0.5, 0.35, 0.35);
  cairo_pattern_add_color_stop_rgba(dawn, 1, 1.0, 0.4, 0.3, 0.0);
  cairo_set_source(cr, dawn);
  cairo_paint(cr);
  cairo_pattern_destroy(dawn);
  big_ship(cr, kScreenW / 2.0, 350, 1.6, 0.9);

  const char* head = "ALL CLEAR";
  fancy_text(c, kTitleFace, 56, true, false, centred_x(cr, kTitleFace, 56, true, false, head, kScreenW / 2.0), 140,
             head, {1, 1, 1}, {1.0, 0.8, 0.5}, {1.0, 0.55, 0.3}, 4);
  const char* lines[] = {"The gate of stars stands open once more.", "Thank you for playing Stellar Canticle!"};
  for (int i = 0; i < 2; ++i) {
    plain_text(cr, kTitleFace, 18, true, centred_x(cr, kTitleFace, 18, false, true, lines[i], kScreenW / 2.0),
               190 + 28 * i, lines[i], {1, 0.95, 0.9}, 1.0);
  }
  const char* back = "Press Z, Enter or Esc to return to the title";
  plain_text(cr, kTextFace, 13, false, centred_x(cr, kTextFace, 13, false, false, back, kScreenW / 2.0), 462, back,
             {0.95, 0.9, 1.0}, 0.95);
  save_image(c, "board/end.png");
}

// A stage title board: a soft dark band across the field with the stage's number, name and motto.
void make_board(int stage) {
  const StageTitle& t = kStages[stage];
  Canvas c(kBoardW, kBoardH);
  cairo_t* cr = c.cr;
  // The band's alpha rises from 0 to 0.6 over the first 20% (about 77 pixels), holds steady, then
  // falls back to 0 symmetrically.
  cairo_pattern_t* band = cairo_pattern_create_linear(0, 0, kBoardW, 0);
  cairo_pattern_add_color_stop_rgba(band, 0, 0, 0, 0.05, 0);
  cairo_pattern_add_color_stop_rgba(band, 0.2, 0, 0, 0.05, 0.6);
  cairo_pattern_add_color_stop_rgba(band, 0.8, 0, 0, 0.05, 0.6);
  cairo_pattern_add_color_stop_rgba(band, 1, 0, 0, 0.05, 0);
  cairo_set_source(cr, band);
  cairo_rectangle(cr, 0, 14, kBoardW, kBoardH - 28);
  cairo_fill(cr);
  // The two rules sit on the band's top and bottom edges, y = 14.5 and 105.5, each fading out
  // towards both ends.
  for (double y : {14.5, kBoardH - 14.5}) {
    cairo_pattern_t* line = cairo_pattern_create_linear(0, 0, kBoardW, 0);
    cairo_pattern_add_color_stop_rgba(line, 0, t.colour.r, t.colour.g, t.colour.b, 0);
    cairo_pattern_add_color_stop_rgba(line, 0.5, t.colour.r, t.colour.g, t.colour.b, 0.9);
    cairo_pattern_add_color_stop_rgba(line, 1, t.colour.r, t.colour.g, t.colour.b, 0);
    cairo_set_source(cr, line);
    cairo_rectangle(cr, 0, y - 0.6, kBoardW, 1.2);
    cairo_fill(cr);
    cairo_pattern_destroy(line);
  }
  cairo_pattern_destroy(band);
  const double mid = kBoardW / 2.0;
  // The board text has baselines 40, 74 and 96 inside the 14..106 band. The number uses edge 0, so
  // it gets no outline.
  fancy_text(c, kTitleFace, 15, true, false, centred_x(cr, kTitleFace, 15, true, false, t.number, mid), 40,
             t.number, lighten(t.colour, 0.6), t.colour, t.colour, 0);
  fancy_text(c, kTitleFace, 27, true, true, centred_x(cr, kTitleFace, 27, true, true, t.name, mid), 74, t.name,
             {1, 1, 1}, lighten(t.colour, 0.3), t.colour, 3);
  plain_text(cr, kTitleFace, 13, true, centred_x(cr, kTitleFace, 13, false, true, t.line, mid), 96, t.line,
             lighten(t.colour, 0.6), 0.95);
  save_image(c, "board/subject" + std::to_string(stage) + ".png");
}

}  // namespace

// Each step writes its own file and shares no state with the others.
void make_title_screens() {
  make_title();
  make_cursor();
  make_end();
  make_board(0);
  make_board(1);
}
