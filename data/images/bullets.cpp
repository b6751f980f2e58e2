// Bullet sheets b0..b17: one row per bullet kind, one cell per colour, each pointing up in its cell.
#include <algorithm>
#include <cmath>

#include "paint.h"

namespace {

using DrawBullet = void (*)(cairo_t* cr, int w, int h, Rgb c, int i);

// One sheet per bullet kind: `count` cells laid out in `columns` by `rows` cells of `cell_w` by
// `cell_h`, each painted by `draw` with the cell index. For the comet row, 8 cells in 4 columns
// and 2 rows of 64 px make a 256 by 128 sheet.
struct BulletSheet {
  int kind;
  int count, columns, rows;
  int cell_w, cell_h;
  DrawBullet draw;
};

// ---- shapes ------------------------------------------------------------------------------------

// A glowing orb: soft halo, a coloured body with a dark rim and a white heart.
void orb(cairo_t* cr, double cx, double cy, double r, double halo, Rgb c) {
  // The halo goes down first so the body covers its centre. The radial body is white out to 45% of
  // r, the lightened colour at 72% and the darkened colour at the rim. The pattern is destroyed
  // after the fill, because cairo_set_source holds its own reference.
  paint_soft_disc(cr, cx, cy, halo, c, 0.55);
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 1, 1, 1);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 1, 1, 1);
  Rgb mid = lighten(c, 0.35), edge = darken(c, 0.25);
  cairo_pattern_add_color_stop_rgb(p, 0.72, mid.r, mid.g, mid.b);
  cairo_pattern_add_color_stop_rgb(p, 1.0, edge.r, edge.g, edge.b);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// An optional dark fill, used only when inner_alpha is above 0 (small_ring passes 0 and stays
// hollow), then a coloured stroke. A white stroke at 40% of the width on the same circle follows,
// giving the ring a bright core line.
void ring(cairo_t* cr, double cx, double cy, double r, double thick, Rgb c, double inner_alpha) {
  paint_soft_disc(cr, cx, cy, r + thick * 2.2, c, 0.45);
  if (inner_alpha > 0) {
    set_rgb(cr, darken(c, 0.55), inner_alpha);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_set_line_width(cr, thick);
  set_rgb(cr, c);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, thick * 0.4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_stroke(cr);
}

// Fills a closed path as a bullet body: glow, colour, dark outline, and a white inner copy.
void body(cairo_t* cr, int w, int h, const PathFn& outer, const PathFn& inner, Rgb c, double glow) {
  // The glow is drawn from the outer path before the body so it stays underneath. fill_preserve
  // keeps the path so the dark outline strokes the same shape, and the inner path is filled white
  // last.
  paint_glow(cr, w, h, outer, c, glow, 0.95);
  outer(cr);
  set_rgb(cr, lighten(c, 0.2));
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 0.8);
  set_rgb(cr, darken(c, 0.45), 0.9);
  cairo_stroke(cr);
  inner(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
  cairo_fill(cr);
}

// The scale is undone by the restore before any stroke, so the ellipse keeps its shape but later
// line widths are not stretched. new_sub_path stops cairo from joining a line from the current
// point to the arc's start.
PathFn ellipse_path(double cx, double cy, double rx, double ry) {
  return [=](cairo_t* cr) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  };
}

// 2·points vertices alternate between the outer and inner radius, starting straight up plus
// `turn`, every π/points. For five_star that is 10 vertices 36° apart at radii 12.5 and 5.4.
PathFn star_path(double cx, double cy, int points, double outer, double inner, double turn) {
  return [=](cairo_t* cr) {
    for (int k = 0; k < points * 2; ++k) {
      double a = -M_PI / 2 + turn + k * M_PI / points;
      double r = (k % 2) ? inner : outer;
      if (k == 0) cairo_move_to(cr, cx + r * cos(a), cy + r * sin(a));
      else cairo_line_to(cr, cx + r * cos(a), cy + r * sin(a));
    }
    cairo_close_path(cr);
  };
}

// ---- the kinds ----------------------------------------------------------------------------------

void big_orb(cairo_t* cr, int w, int h, Rgb c, int) { orb(cr, w / 2.0, h / 2.0, 22, 37, c); }
// Each halo radius is about half the cell: 10.8 in a 22 px cell, 6 in 12, 4 in 8, like big_orb's
// 37 in 76, so no halo is clipped by its cell.
void medium_orb(cairo_t* cr, int w, int h, Rgb c, int) { orb(cr, w / 2.0, h / 2.0, 6.2, 10.8, c); }
void small_orb(cairo_t* cr, int w, int h, Rgb c, int) { orb(cr, w / 2.0, h / 2.0, 3.6, 6, c); }
void tiny_dot(cairo_t* cr, int w, int h, Rgb c, int) { orb(cr, w / 2.0, h / 2.0, 2.6, 4, c); }
void small_ring(cairo_t* cr, int w, int h, Rgb c, int) { ring(cr, w / 2.0, h / 2.0, 4.6, 2.0, c, 0.0); }
// The ring is filled dark at alpha 0.55, then a soft white dot marks the centre.
void hollow_orb(cairo_t* cr, int w, int h, Rgb c, int) {
  ring(cr, w / 2.0, h / 2.0, 6.4, 2.8, c, 0.55);
  paint_soft_disc(cr, w / 2.0, h / 2.0, 3.0, {1, 1, 1}, 0.8);
}

// A long thin beam, brightest along its axis, fading at both ends.
void beam(cairo_t* cr, int w, int h, Rgb c, int) {
  // Across the width the colour fades to alpha 0.15 at both edges, with white on the axis. The
  // mask along the length runs from row 1 to row h-1 with zero alpha at both ends, fading over the
  // first and last 10%, so the end rows come out clear.
  cairo_pattern_t* across = cairo_pattern_create_linear(0, 0, w, 0);
  cairo_pattern_add_color_stop_rgba(across, 0.0, c.r, c.g, c.b, 0.15);
  cairo_pattern_add_color_stop_rgba(across, 0.3, c.r, c.g, c.b, 0.9);
  cairo_pattern_add_color_stop_rgba(across, 0.5, 1, 1, 1, 1.0);
  cairo_pattern_add_color_stop_rgba(across, 0.7, c.r, c.g, c.b, 0.9);
  cairo_pattern_add_color_stop_rgba(across, 1.0, c.r, c.g, c.b, 0.15);
  cairo_pattern_t* along = cairo_pattern_create_linear(0, 1, 0, h - 1);  // clear end rows
  cairo_pattern_add_color_stop_rgba(along, 0.0, 0, 0, 0, 0.0);
  cairo_pattern_add_color_stop_rgba(along, 0.1, 0, 0, 0, 1.0);
  cairo_pattern_add_color_stop_rgba(along, 0.9, 0, 0, 0, 1.0);
  cairo_pattern_add_color_stop_rgba(along, 1.0, 0, 0, 0, 0.0);
  cairo_set_source(cr, across);
  cairo_mask(cr, along);
  cairo_pattern_destroy(across);
  cairo_pattern_destroy(along);
}

// The blade's point is at y 2.5, it is widest at y 14, and it narrows to a shaft at x ±1.8. The
// arc around (cx, 29.5) rounds off the butt before the path returns up the left side.
void kunai(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0;
  auto blade = [=](cairo_t* cr) {
    cairo_move_to(cr, cx, 2.5);
    cairo_line_to(cr, cx + 5.2, 14);
    cairo_line_to(cr, cx + 1.8, 21);
    cairo_line_to(cr, cx + 1.8, 27);
    cairo_arc(cr, cx, 29.5, 2.6, -M_PI / 2 + 0.75, 3 * M_PI / 2 - 0.75);
    cairo_line_to(cr, cx - 1.8, 21);
    cairo_line_to(cr, cx - 5.2, 14);
    cairo_close_path(cr);
  };
  auto edge = [=](cairo_t* cr) {
    cairo_move_to(cr, cx, 5);
    cairo_line_to(cr, cx + 2.2, 14);
    cairo_line_to(cr, cx, 19);
    cairo_line_to(cr, cx - 2.2, 14);
    cairo_close_path(cr);
  };
  // The ring stroked at y 30, after the body, sits over the rounded butt as the handle's loop.
  body(cr, w, h, blade, edge, c, 3.5);
  cairo_set_line_width(cr, 1.1);
  set_rgb(cr, lighten(c, 0.5));
  cairo_arc(cr, cx, 30, 2.0, 0, 2 * M_PI);
  cairo_stroke(cr);
}

void five_star(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0, cy = h / 2.0 + 0.8;
  body(cr, w, h, star_path(cx, cy, 5, 12.5, 5.4, 0), star_path(cx, cy, 5, 6.2, 2.7, 0), c, 4.5);
}

void shuriken(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0, cy = h / 2.0;
  // The inner star is turned by π/4, so its points fall between the outer star's points.
  body(cr, w, h, star_path(cx, cy, 4, 13.5, 4.2, 0), star_path(cx, cy, 4, 6.0, 2.0, M_PI / 4), c, 4.5);
  set_rgb(cr, darken(c, 0.3));
  cairo_arc(cr, cx, cy, 1.6, 0, 2 * M_PI);
  cairo_fill(cr);
}

// The outer ellipse is 8.6 by 13.2 px, inside its 14 by 16 cell.
void big_rice(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0, cy = h / 2.0;
  body(cr, w, h, ellipse_path(cx, cy, 4.3, 6.6), ellipse_path(cx, cy, 2.1, 3.8), c, 2.2);
}

void small_rice(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0, cy = h / 2.0;
  body(cr, w, h, ellipse_path(cx, cy, 3.0, 7.0), ellipse_path(cx, cy, 1.3, 4.2), c, 2.0);
}

// A teardrop: from the tip at y 2, curves widen to the half-circle of radius 4.8 centred at y
// 11.5, whose bottom at y 16.3 fits the 18 px cell.
void seed(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0;
  auto drop = [=](cairo_t* cr) {
    cairo_move_to(cr, cx, 2);
    cairo_curve_to(cr, cx + 2.5, 6, cx + 4.8, 9, cx + 4.8, 11.5);
    cairo_arc(cr, cx, 11.5, 4.8, 0, M_PI);
    cairo_curve_to(cr, cx - 4.8, 9, cx - 2.5, 6, cx, 2);
    cairo_close_path(cr);
  };
  body(cr, w, h, drop, ellipse_path(cx, 11.5, 2.0, 2.6), c, 2.2);
}

// The tail is notched: the barbs end at y 15.5 and the centre point at y 12.5.
void arrowhead(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0;
  auto arrow = [=](cairo_t* cr) {
    cairo_move_to(cr, cx, 2);
    cairo_line_to(cr, cx + 5, 15.5);
    cairo_line_to(cr, cx, 12.5);
    cairo_line_to(cr, cx - 5, 15.5);
    cairo_close_path(cr);
  };
  auto core = [=](cairo_t* cr) {
    cairo_move_to(cr, cx, 5.5);
    cairo_line_to(cr, cx + 1.8, 11);
    cairo_line_to(cr, cx - 1.8, 11);
    cairo_close_path(cr);
  };
  body(cr, w, h, arrow, core, c, 2.2);
}

void butterfly(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0, cy = h / 2.0;
  // Wing k: x offset, y offset, turn, half width, half length (upper pair, then lower pair).
  const double wings[2][5] = {{6.8, -3.5, 0.55, 5.0, 8.4}, {5.2, 6.0, -0.62, 3.5, 5.4}};
  // `side` of -1 or 1 mirrors both the x offset and the rotation, so each pair is symmetric about
  // cx.
  auto wing = [=](cairo_t* cr, int side, int k, double grow) {
    const double* g = wings[k];
    cairo_save(cr);
    cairo_translate(cr, cx + side * g[0], cy + g[1]);
    cairo_rotate(cr, -side * g[2]);
    cairo_scale(cr, g[3] + grow, g[4] + grow);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
  };
  auto all_wings = [=](cairo_t* cr) {
    for (int side = -1; side <= 1; side += 2)
      for (int k = 0; k < 2; ++k) wing(cr, side, k, 0);
  };
  paint_glow(cr, w, h, all_wings, c, 3.0, 0.9);
  for (int k = 1; k >= 0; --k) {  // lower wings first, the upper ones overlap them
    for (int side = -1; side <= 1; side += 2) {
      wing(cr, side, k, 0);
      const double* g = wings[k];
      double wx = cx + side * g[0], wy = cy + g[1];
      // Each wing's gradient is centred on that wing and reaches its half length, so every wing is
      // pale at its middle and deeper at its edge. The same path is kept for the outline.
      cairo_pattern_t* p = cairo_pattern_create_radial(wx, wy, 0.5, wx, wy, g[4]);
      Rgb in = lighten(c, 0.75), out = darken(c, 0.1);
      cairo_pattern_add_color_stop_rgba(p, 0, in.r, in.g, in.b, 0.95);
      cairo_pattern_add_color_stop_rgba(p, 1, out.r, out.g, out.b, 0.9);
      cairo_set_source(cr, p);
      cairo_fill_preserve(cr);
      cairo_pattern_destroy(p);
      cairo_set_line_width(cr, 0.8);
      set_rgb(cr, darken(c, 0.5), 0.9);
      cairo_stroke(cr);
    }
  }
  // The body is a thin white ellipse laid over the wing roots.
  ellipse_path(cx, cy, 1.7, 7.5)(cr);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.98);
  cairo_fill(cr);
}

void bubble(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0, cy = h / 2.0, r = 29;
  paint_soft_disc(cr, cx, cy, 39.5, c, 0.45);
  // The inside stays translucent (alpha 0.55) with an opaque darker rim. The round-capped arc from
  // 1.1π to 1.4π puts a highlight at the upper left, since y grows downward.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  Rgb deep = darken(c, 0.35), bright = lighten(c, 0.55);
  cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 1, 1, 0.85);
  cairo_pattern_add_color_stop_rgba(p, 0.35, bright.r, bright.g, bright.b, 0.55);
  cairo_pattern_add_color_stop_rgba(p, 0.8, c.r, c.g, c.b, 0.55);
  cairo_pattern_add_color_stop_rgba(p, 1.0, deep.r, deep.g, deep.b, 0.95);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 2.2);
  set_rgb(cr, lighten(c, 0.7), 0.95);
  cairo_arc(cr, cx, cy, r - 1.2, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 3.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
  cairo_arc(cr, cx, cy, r - 6, M_PI * 1.1, M_PI * 1.4);
  cairo_stroke(cr);
}

// A fireball: a bright head at the cell centre and a flickering flame trailing down, each cell
// with its own flicker.
void comet(cairo_t* cr, int w, int h, Rgb c, int i) {
  // Built per pixel. t is 0 at the head and above it, and 1 at 28 px below the centre. The width
  // narrows as (1−t)^0.6, and the 0.01 keeps the division finite at the tail's end. Above the
  // centre, density falls off as a Gaussian over the head radius; below it, density fades
  // linearly. Noise then scales density between 0.75 and 1.25.
  const double cx = w / 2.0, cy = h / 2.0, head = 9, length = 28;
  // The seed and the −i offset in the fbm lookup both depend on the cell index, so each of the 8
  // cells flickers differently.
  Noise3 noise(0xF1A3 + i);
  Canvas flame(w, h);
  // Flushing before the raw writes and marking dirty after them keeps cairo in step with the
  // pixels changed behind its back.
  cairo_surface_flush(flame.surface);
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(flame.surface));
  int stride = cairo_image_surface_get_stride(flame.surface) / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      double t = std::max(0.0, dy) / length;  // 0 at the head, 1 at the tail's end
      double sway = 2.2 * noise.at(dy / 9.0, 0.5, 0.3) * t;
      double width = head * std::pow(std::max(0.0, 1 - t), 0.6) + 0.01;
      double across = (dx - sway) / width;
      double along = dy < 0 ? std::exp(-std::pow(dy / head, 2) * 2.5) : std::max(0.0, 1 - t);
      double density = std::exp(-across * across * 1.6) * along;
      density *= 0.75 + 0.5 * (noise.fbm(x / 5.0, y / 5.0 - i, 1.7, 2) * 0.5 + 0.5);
      density = std::clamp(density, 0.0, 1.0);
      // Below density 0.6 the colour runs from c toward the lightened colour; above it, toward
      // white. For example, density 0.3 gives alpha 0.6 at the midpoint of c and the lightened
      // colour, and density 0.8 gives alpha 1 halfway to white.
      Rgb col = density > 0.6 ? mix(lighten(c, 0.4), {1, 1, 1}, (density - 0.6) / 0.4) : mix(c, lighten(c, 0.4), density / 0.6);
      double a = std::clamp(density * 2.0, 0.0, 1.0);
      if (a < 0.02) a = 0;
      auto ch = [&](double v) { return (uint32_t)std::lround(std::clamp(v * a, 0.0, 1.0) * 255); };
      // ARGB32 pixels are premultiplied, so every channel is scaled by `a` and alpha is stored as
      // a·255.
      px[y * stride + x] = ch(1) << 24 | ch(col.r) << 16 | ch(col.g) << 8 | ch(col.b);
    }
  }
  cairo_surface_mark_dirty(flame.surface);
  // The draw order is a glow just below the head, then the flame, then the orb head over the
  // flame's top.
  paint_soft_disc(cr, cx, cy + 6, 16, c, 0.4);
  cairo_set_source_surface(cr, flame.surface, 0, 0);
  cairo_paint(cr);
  orb(cr, cx, cy, 6.5, 10, c);
}

void crystal(cairo_t* cr, int w, int h, Rgb c, int) {
  double cx = w / 2.0, cy = h / 2.0;
  auto gem = [=](cairo_t* cr) {
    cairo_move_to(cr, cx, 3);
    cairo_line_to(cr, cx + 6.5, cy);
    cairo_line_to(cr, cx, h - 3);
    cairo_line_to(cr, cx - 6.5, cy);
    cairo_close_path(cr);
  };
  paint_glow(cr, w, h, gem, c, 3.5, 1.0);
  // Four facets, lit from the upper left.
  const double shade[4] = {0.55, 0.1, -0.35, 0.25};
  const double pts[4][2] = {{-6.5, 0}, {0, -(cy - 3)}, {6.5, 0}, {0, cy - 3}};
  for (int f = 0; f < 4; ++f) {
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + pts[f][0], cy + pts[f][1]);
    cairo_line_to(cr, cx + pts[(f + 1) % 4][0], cy + pts[(f + 1) % 4][1]);
    cairo_close_path(cr);
    set_rgb(cr, shade[f] > 0 ? lighten(c, shade[f]) : darken(c, -shade[f]));
    cairo_fill(cr);
  }
  gem(cr);
  cairo_set_line_width(cr, 0.9);
  set_rgb(cr, lighten(c, 0.75));
  cairo_stroke(cr);
  paint_soft_disc(cr, cx - 1.5, cy - 3, 3, {1, 1, 1}, 0.9);
}

// The kind number names the file. Only the comet row wraps onto two rows; every other row has
// count equal to columns.
const BulletSheet kSheets[] = {
    {0, 5, 5, 1, 76, 76, big_orb},      {1, 6, 6, 1, 22, 22, medium_orb},
    {2, 10, 10, 1, 5, 120, beam},       {3, 5, 5, 1, 19, 34, kunai},
    {4, 10, 10, 1, 38, 38, five_star},  {5, 3, 3, 1, 14, 16, big_rice},
    {6, 3, 3, 1, 14, 18, seed},         {7, 9, 9, 1, 16, 16, small_ring},
    {8, 10, 10, 1, 12, 18, small_rice}, {9, 3, 3, 1, 13, 19, arrowhead},
    {10, 8, 8, 1, 8, 8, tiny_dot},      {11, 8, 8, 1, 35, 32, butterfly},
    {12, 10, 10, 1, 12, 12, small_orb}, {13, 10, 10, 1, 22, 22, hollow_orb},
    {14, 3, 3, 1, 80, 80, bubble},      {15, 10, 10, 1, 38, 38, shuriken},
    {16, 8, 4, 2, 64, 64, comet},       {17, 8, 8, 1, 30, 30, crystal},
};

}  // namespace

void make_bullets() {
  for (const BulletSheet& s : kSheets) {
    // The canvas is exactly the grid of cells. Each cell is drawn with bullet_colour of its index,
    // and the result is saved as, for kind 16, bullet/b16.png.
    Canvas canvas(s.columns * s.cell_w, s.rows * s.cell_h);
    for_each_cell(canvas.cr, s.columns, s.rows, s.cell_w, s.cell_h, s.count, [&](cairo_t* cr, int i) {
      s.draw(cr, s.cell_w, s.cell_h, bullet_colour(i), i);
    });
    save_image(canvas, "bullet/b" + std::to_string(s.kind) + ".png");
  }
}
