// The image generator: draws every picture of the data set and a contact sheet for review.
// Usage: make_images <dat_dir> <contact_sheet.png> [<reduced_sheet.png>]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "paint.h"

namespace {

constexpr int kSheetWidth = 1800;
constexpr int kMargin = 14;
constexpr int kLabelHeight = 16;
constexpr int kMaxPictureHeight = 480;  // taller pictures are shown smaller
constexpr int kSmallPicture = 48;       // pictures at most this tall are shown doubled
constexpr double kReducedScale = 0.4;

struct Placed {
  const SavedImage* image;
  double scale;
  int x, y, w, h;
};

// Flows the pictures left to right in rows; returns the sheet height.
int lay_out(std::vector<Placed>& placed) {
  int x = kMargin, y = kMargin, row_h = 0;
  for (const SavedImage& s : saved_images()) {
    int w = cairo_image_surface_get_width(s.surface), h = cairo_image_surface_get_height(s.surface);
    double scale = h > kMaxPictureHeight ? 1.0 / std::ceil(h / (double)kMaxPictureHeight)
                   : (h <= kSmallPicture && w <= 400 ? 2.0 : 1.0);
    int sw = (int)std::ceil(w * scale), sh = (int)std::ceil(h * scale);
    int box_w = std::max(sw, 150);
    if (x + box_w > kSheetWidth - kMargin && x > kMargin) {
      x = kMargin;
      y += row_h + kLabelHeight + kMargin;
      row_h = 0;
    }
    placed.push_back({&s, scale, x, y, sw, sh});
    x += box_w + kMargin;
    row_h = std::max(row_h, sh);
  }
  return y + row_h + kLabelHeight + kMargin;
}

void write_sheet(const std::string& path, const std::string& reduced_path) {
  std::vector<Placed> placed;
  int height = lay_out(placed);
  Canvas sheet(kSheetWidth, height);
  cairo_t* cr = sheet.cr;
  // A dark checkerboard, so transparency shows.
  for (int y = 0; y < height; y += 8) {
    for (int x = 0; x < kSheetWidth; x += 8) {
      double v = ((x / 8 + y / 8) % 2) ? 0.16 : 0.11;
      cairo_set_source_rgb(cr, v, v, v + 0.02);
      cairo_rectangle(cr, x, y, 8, 8);
      cairo_fill(cr);
    }
  }
  for (const Placed& p : placed) {
    cairo_save(cr);
    cairo_translate(cr, p.x, p.y);
    cairo_scale(cr, p.scale, p.scale);
    cairo_set_source_surface(cr, p.image->surface, 0, 0);
    // Doubled pictures keep their pixels sharp; reduced ones are filtered.
    cairo_pattern_set_filter(cairo_get_source(cr), p.scale > 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0.5, 0.55, 0.7, 0.5);
    cairo_rectangle(cr, p.x - 0.5, p.y - 0.5, p.w + 1, p.h + 1);
    cairo_stroke(cr);
    std::string label = p.image->path;
    if (p.scale < 1) label += "  (1:" + std::to_string((int)std::lround(1 / p.scale)) + ")";
    if (p.scale > 1) label += "  (x2)";
    text_path(cr, "DejaVu Sans Mono", 11, false, false, p.x, p.y + p.h + 12, label.c_str());
    cairo_set_source_rgb(cr, 0.85, 0.88, 0.95);
    cairo_fill(cr);
  }
  cairo_surface_flush(sheet.surface);
  make_parent_folders(path);
  if (cairo_surface_write_to_png(sheet.surface, path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_images: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  if (reduced_path.empty()) return;
  Canvas small((int)(kSheetWidth * kReducedScale), (int)(height * kReducedScale));
  cairo_scale(small.cr, kReducedScale, kReducedScale);
  cairo_set_source_surface(small.cr, sheet.surface, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(small.cr), CAIRO_FILTER_GOOD);
  cairo_paint(small.cr);
  cairo_surface_flush(small.surface);
  make_parent_folders(reduced_path);
  if (cairo_surface_write_to_png(small.surface, reduced_path.c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_images: cannot write %s\n", reduced_path.c_str());
    std::exit(1);
  }
}

}  // namespace

// Fontconfig, which cairo's text uses, keeps a little memory until the process ends; in sanitizer
// builds the leak checker is told that this is fontconfig's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_images <dat_dir> <contact_sheet.png> [<reduced_sheet.png>]\n");
    return 2;
  }
  set_output_root(argv[1]);
  make_backgrounds();
  make_panel();
  make_title_screens();
  make_sprites();
  make_bullets();
  write_sheet(argv[2], argc > 3 ? argv[3] : "");
  release_saved_images();
  cairo_debug_reset_static_data();
  return 0;
}
