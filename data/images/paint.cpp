// Shared drawing helpers of the image generator: colours, random numbers, noise, glow, text, output.
#include "paint.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Indexed by bullet_colour modulo kBulletColours, so any non-negative cell index wraps round the
// ten entries.
const Rgb kBulletPalette[kBulletColours] = {
    {1.00, 0.22, 0.25},  // red
    {0.25, 0.45, 1.00},  // blue
    {0.25, 0.95, 0.35},  // green
    {1.00, 0.88, 0.20},  // yellow
    {0.70, 0.32, 1.00},  // violet
    {0.20, 0.90, 1.00},  // cyan
    {1.00, 0.55, 0.12},  // orange
    {1.00, 0.40, 0.80},  // pink
    {0.92, 0.94, 1.00},  // white
    {0.42, 0.40, 0.55},  // shadow
};

// Set by set_output_root and prefixed to every path save_image writes, so it must be set before
// any picture is saved.
std::string g_root;
// Holds one extra surface reference per saved picture, in save order; release_saved_images drops
// them all.
std::vector<SavedImage> g_saved;

}  // namespace

// Walks the path and calls mkdir on every prefix that ends just before a '/', so "a/b/c.png" makes
// "a" and then "a/b"; the result of mkdir is not checked, so folders that already exist pass
// unnoticed.
void make_parent_folders(const std::string& path) {
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
  }
}

// Linear blend per component: t = 0 gives a, t = 1 gives b, and t is not clamped.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighten(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
Rgb darken(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }
void set_rgb(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

Rgb bullet_colour(int i) { return kBulletPalette[i % kBulletColours]; }

uint64_t Rng::next() {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// Keeps the top 53 bits of next() and scales them into 0..1, with 1 itself excluded.
double Rng::uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
double Rng::range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

// Shuffles 0..255 with a seeded Fisher–Yates pass, then copies the table into the upper half so
// lookups that add an offset of up to 256 stay in bounds.
Noise3::Noise3(uint64_t seed) {
  Rng rng(seed);
  for (int i = 0; i < 256; ++i) perm[i] = i;
  for (int i = 255; i > 0; --i) std::swap(perm[i], perm[rng.next() % (i + 1)]);
  for (int i = 0; i < 256; ++i) perm[256 + i] = perm[i];
}

// Smoothstep curve with zero first and second derivatives at 0 and 1, so adjacent lattice cells
// join without visible creases.
static double fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }
static double lerp(double a, double b, double t) { return a + (b - a) * t; }
// The low four bits of the hash pick one of the gradient directions, and the dot product with the
// offset (x, y, z) is formed from two of its components.
static double grad(int h, double x, double y, double z) {
  h &= 15;
  double u = h < 8 ? x : y;
  double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

double Noise3::at(double x, double y, double z) const {
  double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
  // Masking with 255 wraps the lattice every 256 units. Index example: A can reach 255 + 255 = 510
  // and AA + 1 up to 511, which is why perm holds 512 entries.
  int X = (int)fx & 255, Y = (int)fy & 255, Z = (int)fz & 255;
  x -= fx;
  y -= fy;
  z -= fz;
  // x, y and z are now fractions within the cell; u, v and w are their faded weights for the
  // trilinear blend of the eight corner gradients.
  double u = fade(x), v = fade(y), w = fade(z);
  int A = perm[X] + Y, AA = perm[A] + Z, AB = perm[A + 1] + Z;
  int B = perm[X + 1] + Y, BA = perm[B] + Z, BB = perm[B + 1] + Z;
  return lerp(lerp(lerp(grad(perm[AA], x, y, z), grad(perm[BA], x - 1, y, z), u),
                   lerp(grad(perm[AB], x, y - 1, z), grad(perm[BB], x - 1, y - 1, z), u), v),
              lerp(lerp(grad(perm[AA + 1], x, y, z - 1), grad(perm[BA + 1], x - 1, y, z - 1), u),
                   lerp(grad(perm[AB + 1], x, y - 1, z - 1), grad(perm[BB + 1], x - 1, y - 1, z - 1), u),
                   v),
              w);
}

double Noise3::fbm(double x, double y, double z, int octaves, double gain) const {
  // Each octave is turned by a fixed rotation, so the lattice of one octave never lines up with
  // the next or with the picture's rows and columns.
  static const double R[3][3] = {{0.00, 0.80, 0.60}, {-0.80, 0.36, -0.48}, {-0.60, -0.48, 0.64}};
  // Dividing by norm keeps the sum in the range of at(): with gain 0.5 and 4 octaves the
  // amplitudes 1, 0.5, 0.25 and 0.125 give norm = 1.875.
  double sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    double rx = R[0][0] * x + R[0][1] * y + R[0][2] * z;
    double ry = R[1][0] * x + R[1][1] * y + R[1][2] * z;
    double rz = R[2][0] * x + R[2][1] * y + R[2][2] * z;
    x = rx;
    y = ry;
    z = rz;
    sum += amp * at(x, y, z);
    norm += amp;
    amp *= gain;
    x *= 2.03;
    y *= 2.03;
    z *= 2.03;
  }
  return sum / norm;
}

// Cairo creates image surfaces cleared to transparent; the destructor frees both handles, which is
// why copying is deleted.
Canvas::Canvas(int w, int h) : width(w), height(h) {
  surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cr = cairo_create(surface);
}
Canvas::~Canvas() {
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

// One horizontal or vertical box pass over premultiplied ARGB.
static void box_pass(uint32_t* px, int w, int h, int stride, int r, bool horizontal) {
  int n = horizontal ? w : h, lines = horizontal ? h : w;
  std::vector<uint32_t> line(n);
  for (int l = 0; l < lines; ++l) {
    // Copies the row or column first, because the running sum must read the unblurred values while
    // results are written back in place.
    for (int i = 0; i < n; ++i) line[i] = horizontal ? px[l * stride + i] : px[i * stride + l];
    int sum[4] = {0, 0, 0, 0};
    // Seeds the window sum for output 0; samples beyond either end count as zero, so edges fade
    // towards transparent.
    for (int i = -r; i <= r; ++i) {
      if (i < 0 || i >= n) continue;
      for (int c = 0; c < 4; ++c) sum[c] += (line[i] >> (8 * c)) & 255;
    }
    int span = 2 * r + 1;
    for (int i = 0; i < n; ++i) {
      uint32_t out = 0;
      // Each channel is averaged over the full window with rounding; since the data is
      // premultiplied, colour and alpha blur together.
      for (int c = 0; c < 4; ++c) out |= (uint32_t)std::min(255, (sum[c] + span / 2) / span) << (8 * c);
      uint32_t* dst = horizontal ? &px[l * stride + i] : &px[i * stride + l];
      *dst = out;
      // Slides the window one step by removing the sample leaving on the left and adding the one
      // entering on the right, so each output costs a constant amount of work.
      int leave = i - r, enter = i + r + 1;
      for (int c = 0; c < 4; ++c) {
        if (leave >= 0) sum[c] -= (line[leave] >> (8 * c)) & 255;
        if (enter < n) sum[c] += (line[enter] >> (8 * c)) & 255;
      }
    }
  }
}

void blur_surface(cairo_surface_t* s, double radius) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s) / 4;
  auto* px = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s));
  // Three box passes of half-width r approximate a gaussian; a radius of 5 gives lround(2.94) = 3,
  // a seven-pixel window.
  int r = std::max(1, (int)std::lround(radius / 1.7));
  for (int pass = 0; pass < 3; ++pass) {
    box_pass(px, w, h, stride, r, true);
    box_pass(px, w, h, stride, r, false);
  }
  cairo_surface_mark_dirty(s);
}

void paint_glow(cairo_t* cr, int w, int h, const PathFn& path, Rgb colour, double radius, double alpha) {
  // The layer covers w x h from the current origin: the caller's matrix must be a translation.
  cairo_matrix_t m;
  // Only the translation part of the matrix is used below, so a scaled or rotated matrix would
  // misplace the glow.
  cairo_get_matrix(cr, &m);
  Canvas layer(w, h);
  path(layer.cr);
  set_rgb(layer.cr, colour, 1.0);
  cairo_fill(layer.cr);
  blur_surface(layer.surface, radius);
  cairo_save(cr);
  // Under the identity matrix, the layer's pixels land one to one at the caller's translated
  // origin.
  cairo_identity_matrix(cr);
  cairo_set_source_surface(cr, layer.surface, m.x0, m.y0);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

void paint_soft_disc(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha) {
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, radius);
  cairo_pattern_add_color_stop_rgba(p, 0.0, colour.r, colour.g, colour.b, alpha);
  cairo_pattern_add_color_stop_rgba(p, 0.35, colour.r, colour.g, colour.b, alpha * 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1.0, colour.r, colour.g, colour.b, 0.0);
  cairo_set_source(cr, p);
  cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void for_each_cell(cairo_t* cr, int columns, int rows, int cell_w, int cell_h, int count,
                   const std::function<void(cairo_t*, int)>& draw) {
  // Cell k sits at column k % columns and row k / columns; with ten columns, k = 13 lands at (3 ×
  // cell_w, 1 × cell_h).
  for (int k = 0; k < count && k < columns * rows; ++k) {
    cairo_save(cr);
    cairo_translate(cr, (k % columns) * cell_w, (k / columns) * cell_h);
    cairo_rectangle(cr, 0, 0, cell_w, cell_h);
    cairo_clip(cr);
    draw(cr, k);
    cairo_restore(cr);
  }
}

static void select_face(cairo_t* cr, const char* face, double size, bool bold, bool italic) {
  cairo_select_font_face(cr, face, italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  // With hint metrics off, advances are not rounded to whole pixels, so widths from text_width
  // match the paths text_path draws.
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

void text_path(cairo_t* cr, const char* face, double size, bool bold, bool italic, double x, double y,
               const char* text) {
  select_face(cr, face, size, bold, italic);
  cairo_move_to(cr, x, y);
  cairo_text_path(cr, text);
}

double text_width(cairo_t* cr, const char* face, double size, bool bold, bool italic, const char* text) {
  select_face(cr, face, size, bold, italic);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text, &e);
  // The advance, not the ink extent, so centring uses the pen movement, including side bearings.
  return e.x_advance;
}

void set_output_root(const std::string& dat_dir) { g_root = dat_dir; }

void save_image(const Canvas& c, const std::string& relative_path) {
  std::string full = g_root + "/img/" + relative_path;
  make_parent_folders(full);
  cairo_surface_flush(c.surface);
  if (cairo_surface_write_to_png(c.surface, full.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_images: cannot write %s\n", full.c_str());
    std::exit(1);
  }
  // Taking a reference keeps the surface alive after the Canvas destructor, until
  // release_saved_images.
  g_saved.push_back({relative_path, cairo_surface_reference(c.surface)});
}

const std::vector<SavedImage>& saved_images() { return g_saved; }

void release_saved_images() {
  for (auto& s : g_saved) cairo_surface_destroy(s.surface);
  g_saved.clear();
}
