// Backgrounds: the scrolling stage pictures, the still boss-fight pictures and the boss spell circles.
#include <algorithm>
#include <cmath>

#include "paint.h"

namespace {

constexpr int kFieldWidth = 384;
constexpr int kFieldHeight = 448;
constexpr int kScrollPeriod = 700;      // every stage background scrolls with this repeat
constexpr int kBossScrollPeriod = 480;  // back/0 also scrolls with this one behind the stage-1 boss
constexpr int kCircleSize = 256;

// Where image row y lies on a closed path through a 3-D noise field. A picture whose rows follow
// one loop of 700 px is seamless at 700. For back/0 rows 0..479 run one loop and rows 480..699 a
// second, smaller one through the same point and in the same direction (a figure eight), so the
// picture joins smoothly at 480 as well as at 700 while nothing in it is stretched.
struct RowPath {
  int first_loop;  // rows on the first loop; the rest of the period runs the second
  int period;
  void at(int y, double& u, double& v) const {
    y %= period;
    bool second = y >= first_loop;
    double length = second ? period - first_loop : first_loop;
    double t = second ? y - first_loop : y;
    double r = length / (2 * M_PI), a = 2 * M_PI * t / length;
    u = r * std::sin(a);
    v = (second ? -1 : 1) * r * (1 - std::cos(a));
  }
};

uint32_t pack(Rgb c) {
  auto ch = [](double v) { return (uint32_t)std::lround(std::clamp(v, 0.0, 1.0) * 255); };
  return 0xFF000000u | ch(c.r) << 16 | ch(c.g) << 8 | ch(c.b);
}

template <typename F>
void fill_pixels(Canvas& c, F colour_at) {
  cairo_surface_flush(c.surface);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(c.surface));
  int stride = cairo_image_surface_get_stride(c.surface) / 4;
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x) px[y * stride + x] = pack(colour_at(x, y));
  cairo_surface_mark_dirty(c.surface);
}

// A star: a soft dot, and for the bright ones a four-ray flare.
void star(cairo_t* cr, double x, double y, double size, Rgb tint) {
  paint_soft_disc(cr, x, y, size * 2.5, tint, 0.35);
  cairo_arc(cr, x, y, size * 0.55, 0, 2 * M_PI);
  set_rgb(cr, lighten(tint, 0.7), 0.95);
  cairo_fill(cr);
  if (size > 1.6) {
    cairo_set_line_width(cr, 0.7);
    set_rgb(cr, lighten(tint, 0.5), 0.55);
    cairo_move_to(cr, x - size * 4, y);
    cairo_line_to(cr, x + size * 4, y);
    cairo_move_to(cr, x, y - size * 4);
    cairo_line_to(cr, x, y + size * 4);
    cairo_stroke(cr);
  }
}

// Draws `draw` at y and at y - period and y + period, so objects cross the seam whole.
template <typename F>
void wrapped(cairo_t* cr, int period, F draw) {
  for (int k = -1; k <= 1; ++k) {
    cairo_save(cr);
    cairo_translate(cr, 0, k * period);
    draw(cr);
    cairo_restore(cr);
  }
}

void snowflake(cairo_t* cr, double x, double y, double r, double turn, double alpha) {
  cairo_set_line_width(cr, 1);
  cairo_set_source_rgba(cr, 0.8, 0.92, 1.0, alpha);
  for (int k = 0; k < 6; ++k) {
    double a = turn + k * M_PI / 3;
    double ex = x + r * cos(a), ey = y + r * sin(a);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, ex, ey);
    double mx = x + r * 0.6 * cos(a), my = y + r * 0.6 * sin(a);
    for (int s = -1; s <= 1; s += 2) {
      cairo_move_to(cr, mx, my);
      cairo_line_to(cr, mx + r * 0.3 * cos(a + s * 0.8), my + r * 0.3 * sin(a + s * 0.8));
    }
  }
  cairo_stroke(cr);
}

// ---- stage 0: the frozen star vault (back/1) --------------------------------------------------------

Rgb frozen_sky(const Noise3& n, double x, double u, double v) {
  double s = 1.0 / 150;
  double cloud = n.fbm(x * s, u * s, v * s, 5) * 0.5 + 0.5;
  double wisp = n.fbm(x * s * 2.5 + 40, u * s * 2.5, v * s * 2.5, 4) * 0.5 + 0.5;
  Rgb deep = {0.015, 0.02, 0.08}, nebula = {0.12, 0.20, 0.50}, violet = {0.34, 0.14, 0.50};
  Rgb c = mix(deep, nebula, std::pow(std::clamp(cloud * 1.3 - 0.35, 0.0, 1.0), 1.6));
  c = mix(c, violet, std::clamp((wisp - 0.55) * 1.6, 0.0, 0.5));
  double edge = std::fabs(x - kFieldWidth / 2.0) / (kFieldWidth / 2.0);
  return darken(c, 0.35 * edge * edge);
}

void make_frozen_vault() {
  Canvas c(kFieldWidth, kScrollPeriod);
  Noise3 n(101);
  RowPath path{kScrollPeriod, kScrollPeriod};
  fill_pixels(c, [&](int x, int y) {
    double u, v;
    path.at(y, u, v);
    return frozen_sky(n, x, u, v);
  });
  Rng rng(1001);
  for (int i = 0; i < 260; ++i) {
    double x = rng.range(0, kFieldWidth), y = rng.range(0, kScrollPeriod);
    double size = rng.uniform() < 0.08 ? rng.range(1.8, 2.6) : rng.range(0.5, 1.3);
    Rgb tint = rng.uniform() < 0.3 ? Rgb{0.6, 0.8, 1.0} : Rgb{0.85, 0.85, 1.0};
    wrapped(c.cr, kScrollPeriod, [&](cairo_t* cr) { star(cr, x, y, size, tint); });
  }
  for (int i = 0; i < 14; ++i) {
    double x = rng.range(20, kFieldWidth - 20), y = rng.range(0, kScrollPeriod);
    double r = rng.range(5, 11), turn = rng.range(0, M_PI), alpha = rng.range(0.15, 0.35);
    wrapped(c.cr, kScrollPeriod, [&](cairo_t* cr) { snowflake(cr, x, y, r, turn, alpha); });
  }
  save_image(c, "back/1.png");
}

// ---- stage 1: the crimson sea of clouds (back/0) -----------------------------------------------------

void make_crimson_clouds() {
  Canvas c(kFieldWidth, kScrollPeriod);
  Noise3 n(202);
  RowPath path{kBossScrollPeriod, kScrollPeriod};
  const double s = 1.0 / 95;
  fill_pixels(c, [&](int x, int y) {
    double u, v;
    path.at(y, u, v);
    double d = n.fbm(x * s, u * s, v * s, 5) * 0.5 + 0.5;
    // Light from the upper left: compare with the density a few pixels toward the light.
    double lit = n.fbm((x - 5) * s, (u - 5) * s, v * s, 5) * 0.5 + 0.5;
    double shade = std::clamp((d - lit) * 8 + 0.5, 0.0, 1.0);
    Rgb abyss = {0.04, 0.01, 0.06}, cloud = {0.27, 0.04, 0.13}, rim = {0.85, 0.35, 0.30};
    double t = std::clamp((d - 0.36) / 0.3, 0.0, 1.0);
    double body = t * t * (3 - 2 * t);
    Rgb col = mix(abyss, cloud, body);
    return mix(col, rim, body * shade * 0.32);
  });
  // Embers, each kept inside one loop of the figure eight so none is cut at a seam.
  Rng rng(2002);
  for (int i = 0; i < 45; ++i) {
    double r = rng.range(1.5, 3.5);
    double x = rng.range(0, kFieldWidth);
    double y = rng.uniform() < 480.0 / 700
                   ? rng.range(r * 2.5, kBossScrollPeriod - r * 2.5)
                   : rng.range(kBossScrollPeriod + r * 2.5, kScrollPeriod - r * 2.5);
    paint_soft_disc(c.cr, x, y, r * 2.5, {1.0, 0.45, 0.15}, 0.45);
    cairo_arc(c.cr, x, y, r * 0.35, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 1, 0.85, 0.6, 0.85);
    cairo_fill(c.cr);
  }
  save_image(c, "back/0.png");
}

// ---- stage 2: the data abyss (back/3) ---------------------------------------------------------------

void make_data_abyss() {
  Canvas c(kFieldWidth, kScrollPeriod);
  Noise3 n(303);
  RowPath path{kScrollPeriod, kScrollPeriod};
  const int grid = 35;  // divides the 700 px period
  fill_pixels(c, [&](int x, int y) {
    double u, v;
    path.at(y, u, v);
    double d = n.fbm(x / 120.0, u / 120.0, v / 120.0, 4) * 0.5 + 0.5;
    Rgb col = mix({0.01, 0.04, 0.05}, {0.02, 0.20, 0.20}, std::clamp(d * 1.4 - 0.3, 0.0, 1.0));
    bool line = (x % grid == grid / 2) || (y % grid == grid / 2);  // no line on the seam row
    if (line) col = mix(col, {0.1, 0.9, 0.7}, 0.18 + 0.25 * d);
    return col;
  });
  Rng rng(3003);
  for (int i = 0; i < 60; ++i) {
    double x = rng.range(0, kFieldWidth - 20), y = rng.range(0, kScrollPeriod);
    double w = rng.range(4, 40), h = rng.range(2, 7), a = rng.range(0.15, 0.5);
    Rgb col = rng.uniform() < 0.7 ? Rgb{0.2, 1.0, 0.7} : Rgb{1.0, 0.2, 0.6};
    wrapped(c.cr, kScrollPeriod, [&](cairo_t* cr) {
      cairo_rectangle(cr, x, y, w, h);
      set_rgb(cr, col, a);
      cairo_fill(cr);
    });
  }
  save_image(c, "back/3.png");
}

// ---- the still boss-fight pictures ------------------------------------------------------------------

void rune_ring(cairo_t* cr, double cx, double cy, double r, int ticks, Rgb col, double alpha) {
  cairo_set_line_width(cr, 1.5);
  set_rgb(cr, col, alpha);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, r - 9, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1);
  for (int k = 0; k < ticks; ++k) {
    double a = k * 2 * M_PI / ticks;
    double m = r - 4.5;
    // a little glyph: a bar and a dot, alternating
    if (k % 3 == 0) {
      cairo_arc(cr, cx + m * cos(a), cy + m * sin(a), 1.4, 0, 2 * M_PI);
      cairo_fill(cr);
    } else {
      cairo_move_to(cr, cx + (m - 3) * cos(a), cy + (m - 3) * sin(a));
      cairo_line_to(cr, cx + (m + 3) * cos(a + 0.02), cy + (m + 3) * sin(a + 0.02));
      cairo_stroke(cr);
    }
  }
}

void make_star_gate() {
  Canvas c(kFieldWidth, kFieldHeight);
  Noise3 n(404);
  const double gx = kFieldWidth / 2.0, gy = 190;
  fill_pixels(c, [&](int x, int y) {
    Rgb col = frozen_sky(n, x, y, 0);
    double d = std::hypot(x - gx, y - gy);
    // The gate's inner light: cold blue with a warm rim.
    double glow = std::exp(-std::pow((d - 125) / 18, 2));
    col = mix(col, {0.35, 0.65, 1.0}, 0.3 * glow);
    col = mix(col, {1.0, 0.55, 0.3}, 0.25 * std::exp(-std::pow((d - 150) / 10, 2)));
    return lighten(col, 0.18 * std::exp(-d / 50));
  });
  cairo_t* cr = c.cr;
  Rng rng(4004);
  for (int i = 0; i < 120; ++i)
    star(cr, rng.range(0, kFieldWidth), rng.range(0, kFieldHeight), rng.range(0.5, 1.6), {0.8, 0.85, 1.0});
  rune_ring(cr, gx, gy, 150, 72, {0.7, 0.9, 1.0}, 0.55);
  rune_ring(cr, gx, gy, 100, 48, {1.0, 0.7, 0.5}, 0.4);
  for (int k = 0; k < 12; ++k) {  // ice crystals standing around the gate
    double a = k * M_PI / 6 + 0.13;
    double r0 = 152, len = 26 + 10 * (k % 2);
    auto spike = [=](cairo_t* cr) {
      cairo_move_to(cr, gx + r0 * cos(a - 0.03), gy + r0 * sin(a - 0.03));
      cairo_line_to(cr, gx + (r0 + len) * cos(a), gy + (r0 + len) * sin(a));
      cairo_line_to(cr, gx + r0 * cos(a + 0.03), gy + r0 * sin(a + 0.03));
      cairo_close_path(cr);
    };
    paint_glow(cr, kFieldWidth, kFieldHeight, spike, {0.5, 0.8, 1.0}, 4, 0.8);
    spike(cr);
    cairo_set_source_rgba(cr, 0.85, 0.95, 1.0, 0.8);
    cairo_fill(cr);
  }
  save_image(c, "back/2.png");
}

void make_glitch_vortex() {
  Canvas c(kFieldWidth, kFieldHeight);
  Noise3 n(505);
  const double cx = kFieldWidth / 2.0, cy = 180;
  fill_pixels(c, [&](int x, int y) {
    double dx = x - cx, dy = y - cy, r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    double swirl = std::sin(a * 3 + r / 28.0 + 2 * n.fbm(x / 90.0, y / 90.0, 0.3, 3));
    double arm = std::pow(std::max(0.0, swirl), 3) * std::exp(-r / 260);
    Rgb col = mix({0.0, 0.02, 0.02}, {0.05, 0.6, 0.4}, arm * 0.8);
    col = mix(col, {0.8, 1.0, 0.9}, 0.6 * std::exp(-r / 18));
    if ((y / 3) % 2 == 0) col = darken(col, 0.12);  // scan lines
    return col;
  });
  Rng rng(5005);
  for (int i = 0; i < 40; ++i) {
    cairo_rectangle(c.cr, rng.range(0, kFieldWidth), rng.range(0, kFieldHeight), rng.range(6, 60), rng.range(1, 4));
    set_rgb(c.cr, rng.uniform() < 0.5 ? Rgb{0.2, 1.0, 0.7} : Rgb{1.0, 0.2, 0.6}, rng.range(0.2, 0.5));
    cairo_fill(c.cr);
  }
  save_image(c, "back/4.png");
}

// The boss spell circles (loaded, never drawn in play).
void make_spell_circle(const char* path, Rgb col, int points) {
  Canvas c(kCircleSize, kCircleSize);
  cairo_t* cr = c.cr;
  const double m = kCircleSize / 2.0;
  paint_soft_disc(cr, m, m, m, col, 0.25);
  rune_ring(cr, m, m, 120, 60, col, 0.85);
  rune_ring(cr, m, m, 70, 36, col, 0.7);
  cairo_set_line_width(cr, 1.5);
  set_rgb(cr, col, 0.8);
  for (int k = 0; k < points; ++k) {
    double a = -M_PI / 2 + k * 2 * M_PI / points, b = -M_PI / 2 + (k + 2) * 2 * M_PI / points;
    cairo_move_to(cr, m + 110 * cos(a), m + 110 * sin(a));
    cairo_line_to(cr, m + 110 * cos(b), m + 110 * sin(b));
  }
  cairo_stroke(cr);
  save_image(c, path);
}

}  // namespace

void make_backgrounds() {
  make_crimson_clouds();
  make_frozen_vault();
  make_star_gate();
  make_data_abyss();
  make_glitch_vortex();
  make_spell_circle("enemy/bossback.png", {0.5, 0.8, 1.0}, 5);
  make_spell_circle("enemy/bossback3.png", {1.0, 0.35, 0.4}, 7);
  make_spell_circle("enemy/bossback4.png", {0.3, 1.0, 0.6}, 8);
}
