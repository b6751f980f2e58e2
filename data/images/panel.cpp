// The frame around the field, the status panel with its labels, and the HUD digits.
#include <algorithm>
#include <cmath>

#include "paint.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;
constexpr int kFieldLeft = 32, kFieldTop = 16, kFieldRight = 416, kFieldBottom = 464;
constexpr int kDigitW = 16, kDigitH = 18;
constexpr double kLabelRight = 454;  // labels end here, left of the values the game draws

const Rgb kFrameDark = {0.035, 0.035, 0.09};
const Rgb kFrameLight = {0.10, 0.10, 0.22};
const Rgb kTrim = {0.62, 0.72, 0.95};
const Rgb kGold = {1.0, 0.82, 0.45};
const Rgb kLabel = {0.72, 0.82, 1.0};

// Labels of the status panel: text and the y of the value row the game draws beside it.
struct PanelLabel {
  const char* text;
  double value_y;  // centre line of the value
};
const PanelLabel kLabels[] = {
    {"Score", 40}, {"Player", 59}, {"Power", 81}, {"Graze", 101}, {"Point", 121},
};

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void label(cairo_t* cr, const char* text, double right, double centre_y, double size, Rgb colour) {
  double w = text_width(cr, "DejaVu Sans Condensed", size, true, true, text);
  text_path(cr, "DejaVu Sans Condensed", size, true, true, right - w, centre_y + size * 0.36, text);
  cairo_set_line_width(cr, 2.5);
  cairo_set_source_rgba(cr, 0, 0, 0.05, 0.9);
  cairo_stroke_preserve(cr);
  set_rgb(cr, colour);
  cairo_fill(cr);
}

// A small panel box: a translucent plate with a thin trim.
void plate(cairo_t* cr, double x, double y, double w, double h) {
  rounded_rect(cr, x, y, w, h, 4);
  cairo_set_source_rgba(cr, 0.02, 0.02, 0.06, 0.55);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1);
  set_rgb(cr, kTrim, 0.35);
  cairo_stroke(cr);
}

void music_note(cairo_t* cr, double x, double y) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -0.35);
  cairo_scale(cr, 2.6, 1.9);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  set_rgb(cr, kGold);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.2);
  cairo_move_to(cr, x + 2.2, y - 0.5);
  cairo_line_to(cr, x + 2.2, y - 9);
  cairo_curve_to(cr, x + 4, y - 7, x + 6.5, y - 6.5, x + 6, y - 3.5);
  cairo_stroke(cr);
}

// The emblem of the game: an eight-point star inside a ring.
void emblem(cairo_t* cr, double cx, double cy, double r) {
  paint_soft_disc(cr, cx, cy, r * 1.6, {0.3, 0.45, 1.0}, 0.35);
  cairo_set_line_width(cr, 1.2);
  set_rgb(cr, kTrim, 0.7);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r * 0.82, 0, 2 * M_PI);
  cairo_stroke(cr);
  for (int k = 0; k < 16; ++k) {
    double a = -M_PI / 2 + k * M_PI / 8, rr = k % 2 ? r * 0.3 : (k % 4 ? r * 0.78 : r * 1.15);
    if (k == 0) cairo_move_to(cr, cx + rr * cos(a), cy + rr * sin(a));
    else cairo_line_to(cr, cx + rr * cos(a), cy + rr * sin(a));
  }
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 1, kGold.r, kGold.g * 0.8, kGold.b * 0.6);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// The whole 640 x 480 frame with its hole over the field; the four frame images are cut from it.
void draw_frame(Canvas& c) {
  cairo_t* cr = c.cr;
  Noise3 n(606);
  cairo_surface_flush(c.surface);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(c.surface));
  int stride = cairo_image_surface_get_stride(c.surface) / 4;
  for (int y = 0; y < kScreenH; ++y) {
    for (int x = 0; x < kScreenW; ++x) {
      double t = y / (double)kScreenH;
      double grain = n.fbm(x / 60.0, y / 60.0, 0.5, 4) * 0.5 + 0.5;
      // faint diagonal weave
      double weave = 0.5 + 0.5 * std::sin((x + y) * 0.35) * std::sin((x - y) * 0.35);
      Rgb col = mix(kFrameLight, kFrameDark, t * 0.7 + 0.3 * grain);
      col = lighten(col, 0.025 * weave);
      px[y * stride + x] = 0xFF000000u | (uint32_t)(col.r * 255) << 16 | (uint32_t)(col.g * 255) << 8 |
                           (uint32_t)(col.b * 255);
    }
  }
  cairo_surface_mark_dirty(c.surface);

  // The field's rim: a glow and a double trim line around the hole.
  auto rim = [](cairo_t* cr) {
    cairo_rectangle(cr, kFieldLeft - 3, kFieldTop - 3, kFieldRight - kFieldLeft + 6, kFieldBottom - kFieldTop + 6);
  };
  cairo_save(cr);
  cairo_set_line_width(cr, 3);
  rim(cr);
  set_rgb(cr, kTrim, 0.9);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1);
  cairo_rectangle(cr, kFieldLeft - 0.5, kFieldTop - 0.5, kFieldRight - kFieldLeft + 1, kFieldBottom - kFieldTop + 1);
  set_rgb(cr, kGold, 0.9);
  cairo_stroke(cr);
  cairo_restore(cr);
  // Corner studs.
  for (int k = 0; k < 4; ++k) {
    double x = k % 2 ? kFieldRight + 1 : kFieldLeft - 2, y = k / 2 ? kFieldBottom + 1 : kFieldTop - 2;
    paint_soft_disc(cr, x, y, 6, kGold, 0.9);
  }

  // The status panel.
  const double px0 = 421, pw = kScreenW - 5 - px0;
  plate(cr, px0, 8, pw, 128);
  for (const PanelLabel& l : kLabels) label(cr, l.text, kLabelRight, l.value_y, 10, kLabel);
  label(cr, "Bomb", kScreenW - 9, 59, 10, kLabel);
  // Divider lines between the rows.
  cairo_set_line_width(cr, 1);
  for (double y : {50.5, 68.5, 91.5, 111.5}) {
    cairo_move_to(cr, px0 + 6, y);
    cairo_line_to(cr, px0 + pw - 6, y);
  }
  set_rgb(cr, kTrim, 0.18);
  cairo_stroke(cr);

  plate(cr, px0, 144, pw, 22);  // music title
  music_note(cr, 424, 160);
  plate(cr, px0, 174, pw, 64);  // boss name
  plate(cr, px0, 244, pw, 44);  // spell name

  // The game's name and emblem fill the foot of the panel.
  const double mid = px0 + pw / 2;
  emblem(cr, mid, 360, 34);
  const char* name1 = "STELLAR";
  const char* name2 = "CANTICLE";
  for (int line = 0; line < 2; ++line) {
    const char* t = line ? name2 : name1;
    double size = 25;
    double w = text_width(cr, "DejaVu Serif", size, true, false, t);
    double y = 425 + line * 27;
    auto path = [&](cairo_t* cr) { text_path(cr, "DejaVu Serif", size, true, false, mid - w / 2, y, t); };
    paint_glow(cr, kScreenW, kScreenH, path, {0.3, 0.5, 1.0}, 5, 0.9);
    path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y - size * 0.75, 0, y);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.55, 0.7, 1.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  }

  // The field itself is covered by the game; leave it black here.
  cairo_rectangle(cr, kFieldLeft, kFieldTop, kFieldRight - kFieldLeft, kFieldBottom - kFieldTop);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_fill(cr);
}

void save_cut(const Canvas& frame, int x, int y, int w, int h, const char* path) {
  Canvas cut(w, h);
  cairo_set_source_surface(cut.cr, frame.surface, -x, -y);
  cairo_paint(cut.cr);
  save_image(cut, path);
}

void make_frame() {
  Canvas frame(kScreenW, kScreenH);
  draw_frame(frame);
  save_cut(frame, 0, 0, kFieldRight, kFieldTop, "board/10.png");
  save_cut(frame, 0, kFieldTop, kFieldLeft, kFieldBottom - kFieldTop, "board/11.png");
  save_cut(frame, 0, kFieldBottom, kFieldRight, kScreenH - kFieldBottom, "board/12.png");
  save_cut(frame, kFieldRight, 0, kScreenW - kFieldRight, kScreenH, "board/20_1.png");
}

// Digits 0..9, centred in 16 x 18 cells: white to sky blue, with a dark edge.
void make_digits() {
  Canvas c(10 * kDigitW, kDigitH);
  for_each_cell(c.cr, 10, 1, kDigitW, kDigitH, 10, [&](cairo_t* cr, int d) {
    char text[2] = {(char)('0' + d), 0};
    const double size = 17;
    double w = text_width(cr, "DejaVu Sans", size, true, true, text);
    text_path(cr, "DejaVu Sans", size, true, true, (kDigitW - w) / 2 - 0.5, 15, text);
    cairo_set_line_width(cr, 2.4);
    cairo_set_source_rgba(cr, 0.0, 0.02, 0.12, 0.95);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 2, 0, 15);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.85, 0.92, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.65, 1);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  });
  save_image(c, "num/2.png");
}

}  // namespace

void make_panel() {
  make_frame();
  make_digits();
}
