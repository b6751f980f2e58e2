// Shared drawing helpers of the image generator: canvases, colours, glow, noise, text and output.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A colour with components 0..1.
struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t);  // towards white
Rgb darken(Rgb c, double t);   // towards black
void set_rgb(cairo_t* cr, Rgb c, double alpha = 1.0);

// The bullet palette, one colour per cell of a bullet row.
constexpr int kBulletColours = 10;
Rgb bullet_colour(int i);

// A small seeded generator (splitmix64); every picture seeds its own so the output never varies.
struct Rng {
  uint64_t state;
  explicit Rng(uint64_t seed) : state(seed) {}
  uint64_t next();
  double uniform();                 // 0..1
  double range(double lo, double hi);
};

// Gradient noise in three dimensions, seeded, values about -1..1; fbm sums octaves.
struct Noise3 {
  int perm[512];
  explicit Noise3(uint64_t seed);
  double at(double x, double y, double z) const;
  double fbm(double x, double y, double z, int octaves, double gain = 0.5) const;
};

// Canvases: a transparent ARGB surface and a context on it.
struct Canvas {
  cairo_surface_t* surface;
  cairo_t* cr;
  int width, height;
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
};

using PathFn = std::function<void(cairo_t*)>;

// Fills the path built by `path` with `colour` on a w x h scratch layer at the current origin (the
// matrix must be a plain translation), blurs it by
// `radius` and paints it onto `cr` with `alpha`: a soft glow around any shape.
void paint_glow(cairo_t* cr, int w, int h, const PathFn& path, Rgb colour, double radius, double alpha);

// Box-blurs an ARGB surface in place (three passes, close to a gaussian of the given radius).
void blur_surface(cairo_surface_t* s, double radius);

// A radial glow disc: colour at the centre fading to nothing at `radius`.
void paint_soft_disc(cairo_t* cr, double cx, double cy, double radius, Rgb colour, double alpha);

// Runs `draw` once per cell of a grid, translated to the cell and clipped to it.
void for_each_cell(cairo_t* cr, int columns, int rows, int cell_w, int cell_h, int count,
                   const std::function<void(cairo_t*, int)>& draw);

// Text: a path of `text` in the given face with its left end of the baseline at (x, y).
void text_path(cairo_t* cr, const char* face, double size, bool bold, bool italic, double x, double y,
               const char* text);
double text_width(cairo_t* cr, const char* face, double size, bool bold, bool italic, const char* text);

// Writes a canvas to <dat>/img/<relative path> (folders made as needed) and keeps it for the
// contact sheet.
void save_image(const Canvas& c, const std::string& relative_path);

// Makes every folder on the way to `path` (the file itself is not made).
void make_parent_folders(const std::string& path);

// The output folder, set once by main.
void set_output_root(const std::string& dat_dir);

// Every picture saved so far, in order, for the contact sheet.
struct SavedImage {
  std::string path;
  cairo_surface_t* surface;  // a reference kept until the sheet is written
};
const std::vector<SavedImage>& saved_images();
void release_saved_images();

// The player's ship in a 73 x 73 cell (bank -1 left .. +1 right, frame 0..3); the title reuses it.
void draw_ship(cairo_t* cr, double bank, int frame);

// The pictures, by subject.
void make_bullets();
void make_sprites();
void make_backgrounds();
void make_panel();
void make_title_screens();
