// Every kind of valid PNG loads with its own pixels: each colour type at each legal bit depth, interlaced
// or not, with and without the ancillary chunks ordinary editors write. The files are written here by
// libspng's encoder from known samples; what each pixel must look like is worked out from those samples.
//
// PNG_SEED_DIR=<folder> ./kit_tests --gtest_filter='KitPngFormats*' also writes the files that carry every
// ancillary chunk into that folder (the PNG fuzz target's seeds in tests/fuzz/corpus/kit_png/ came so).
#include <spng.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "kit_fixture.h"

namespace {

constexpr int kWidth = 13, kHeight = 11;  // odd sizes: part-filled bytes, and every interlace pass uneven

constexpr int kGray = SPNG_COLOR_TYPE_GRAYSCALE, kGrayAlpha = SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
constexpr int kColour = SPNG_COLOR_TYPE_TRUECOLOR, kColourAlpha = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
constexpr int kPalette = SPNG_COLOR_TYPE_INDEXED;

struct Format {
  const char *name;
  int colour_type;
  int depth;
};

const Format kFormats[] = {
    {"gray 1-bit", kGray, 1},      {"gray 2-bit", kGray, 2},       {"gray 4-bit", kGray, 4},
    {"gray 8-bit", kGray, 8},      {"gray 16-bit", kGray, 16},     {"gray+alpha 8-bit", kGrayAlpha, 8},
    {"gray+alpha 16-bit", kGrayAlpha, 16}, {"RGB 8-bit", kColour, 8}, {"RGB 16-bit", kColour, 16},
    {"palette 1-bit", kPalette, 1}, {"palette 2-bit", kPalette, 2}, {"palette 4-bit", kPalette, 4},
    {"palette 8-bit", kPalette, 8}, {"RGBA 8-bit", kColourAlpha, 8},     {"RGBA 16-bit", kColourAlpha, 16},
};

// The ancillary chunks a file carries.
struct Chunks {
  const char *name;
  bool trns = false, gama = false, srgb = false, iccp = false, text = false, ztxt = false;
  bool others = false;  // bKGD, pHYs and tIME as well
};

const Chunks kChunkSets[] = {
    {"no ancillary chunk"},
    {"tRNS", true},
    {"gAMA", false, true},
    {"sRGB", false, false, true},
    {"iCCP", false, false, false, true},
    {"tEXt", false, false, false, false, true},
    {"zTXt", false, false, false, false, false, true},
    {"every chunk", true, true, false, true, true, true, true},  // sRGB and iCCP exclude each other
};

int channels_of(int colour_type) {
  switch (colour_type) {
    case kColour: return 3;
    case kGrayAlpha: return 2;
    case kColourAlpha: return 4;
    default: return 1;
  }
}

bool trns_allowed(int colour_type) { return colour_type == kGray || colour_type == kColour || colour_type == kPalette; }

// An image as its samples at the file's bit depth, with its palette and transparency.
struct Source {
  Format format;
  std::vector<int> samples;  // kWidth x kHeight pixels, channels_of() samples each
  spng_plte plte = {};
  spng_trns trns = {};
  bool has_trns = false;
};

Source make_source(const Format &format, bool with_trns) {
  Source src;
  src.format = format;
  const int channels = channels_of(format.colour_type);
  const int top = (1 << format.depth) - 1;  // the largest sample
  uint32_t seed = 12345u + uint32_t(format.colour_type * 31 + format.depth);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    for (int c = 0; c < channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      int v = int(seed >> 8) & top;
      if (i < 2) v = i == 0 ? 0 : top;  // the first pixels hold the extremes
      src.samples.push_back(v);
    }
  }
  if (format.colour_type == kPalette) {
    src.plte.n_entries = uint32_t(top + 1);
    for (uint32_t k = 0; k < src.plte.n_entries; ++k)
      src.plte.entries[k] = {uint8_t(k * 37 + 5), uint8_t(255 - k * 11), uint8_t(k * k + 3), 0};
  }
  if (with_trns && trns_allowed(format.colour_type)) {
    src.has_trns = true;
    // Pixel 5's colour (or its index's first entries) becomes transparent, so some pixels surely are.
    const int *keyed = &src.samples[size_t(5) * channels];
    if (format.colour_type == kGray) src.trns.gray = uint16_t(keyed[0]);
    if (format.colour_type == kColour) {
      src.trns.red = uint16_t(keyed[0]);
      src.trns.green = uint16_t(keyed[1]);
      src.trns.blue = uint16_t(keyed[2]);
    }
    if (format.colour_type == kPalette) {
      src.trns.n_type3_entries = std::max(uint32_t(keyed[0]) + 1, (src.plte.n_entries + 1) / 2);
      for (uint32_t k = 0; k < src.trns.n_type3_entries; ++k) src.trns.type3_alpha[k] = uint8_t(k * 97 % 256);
    }
  }
  return src;
}

// The rows as the file stores them: samples big-endian, packed from the high bit, each row whole bytes.
std::vector<uint8_t> packed_rows(const Source &src) {
  const int channels = channels_of(src.format.colour_type), depth = src.format.depth;
  std::vector<uint8_t> out;
  for (int y = 0; y < kHeight; ++y) {
    int bits = 0;
    uint32_t acc = 0;
    for (int k = 0; k < kWidth * channels; ++k) {
      const int v = src.samples[size_t(y) * kWidth * channels + k];
      if (depth == 16) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
        continue;
      }
      acc = (acc << depth) | uint32_t(v);
      bits += depth;
      if (bits == 8) out.push_back(uint8_t(acc)), acc = 0, bits = 0;
    }
    if (bits > 0) out.push_back(uint8_t(acc << (8 - bits)));
  }
  return out;
}

// A made-up colour profile: an ICC header (size, the 'acsp' mark) and an empty tag table.
std::string icc_profile() {
  std::string p(132, '\0');
  p[3] = char(132);
  memcpy(&p[12], "mntrRGB XYZ ", 12);
  memcpy(&p[36], "acsp", 4);
  return p;
}

std::string encode(const Source &src, const Chunks &chunks, bool interlaced) {
  std::unique_ptr<spng_ctx, void (*)(spng_ctx *)> ctx(spng_ctx_new(SPNG_CTX_ENCODER), spng_ctx_free);
  spng_ctx *c = ctx.get();
  spng_set_option(c, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr = {uint32_t(kWidth), uint32_t(kHeight), uint8_t(src.format.depth), uint8_t(src.format.colour_type),
                    0, 0, uint8_t(interlaced ? 1 : 0)};
  EXPECT_EQ(spng_set_ihdr(c, &ihdr), 0);
  if (src.format.colour_type == kPalette) {
    spng_plte plte = src.plte;
    EXPECT_EQ(spng_set_plte(c, &plte), 0);
  }
  if (src.has_trns) {
    spng_trns trns = src.trns;
    EXPECT_EQ(spng_set_trns(c, &trns), 0);
  }
  if (chunks.gama) EXPECT_EQ(spng_set_gama(c, 0.45455), 0);
  if (chunks.srgb) EXPECT_EQ(spng_set_srgb(c, 0), 0);
  std::string profile = icc_profile();
  if (chunks.iccp) {
    spng_iccp iccp = {};
    strcpy(iccp.profile_name, "made for the kit's tests");
    iccp.profile = profile.data();
    iccp.profile_len = profile.size();
    EXPECT_EQ(spng_set_iccp(c, &iccp), 0);
  }
  std::string short_text = "drawn by hand", long_text;
  for (int k = 0; k < 200; ++k) long_text += "a line of comment that inflates far past the file's own size. ";
  std::vector<spng_text> texts;
  auto add_text = [&texts](const char *keyword, int type, std::string &text) {
    spng_text t = {};
    strcpy(t.keyword, keyword);
    t.type = type;
    t.text = text.data();
    t.length = text.size();
    texts.push_back(t);
  };
  if (chunks.text) add_text("Author", SPNG_TEXT, short_text);
  if (chunks.ztxt) add_text("Comment", SPNG_ZTXT, long_text);
  if (!texts.empty()) EXPECT_EQ(spng_set_text(c, texts.data(), uint32_t(texts.size())), 0);
  if (chunks.others) {
    spng_bkgd bkgd = {};
    bkgd.plte_index = 1;
    EXPECT_EQ(spng_set_bkgd(c, &bkgd), 0);
    spng_phys phys = {2835, 2835, 1};
    EXPECT_EQ(spng_set_phys(c, &phys), 0);
    spng_time time = {2024, 5, 17, 12, 30, 0};
    EXPECT_EQ(spng_set_time(c, &time), 0);
  }
  std::vector<uint8_t> rows = packed_rows(src);
  EXPECT_EQ(spng_encode_image(c, rows.data(), rows.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE), 0);
  size_t length = 0;
  int error = 0;
  void *buffer = spng_get_png_buffer(c, &length, &error);
  EXPECT_EQ(error, 0);
  std::string bytes(static_cast<const char *>(buffer), buffer ? length : 0);
  free(buffer);
  return bytes;
}

// The chunk types in a PNG file, in order.
std::vector<std::string> chunk_types(const std::string &png) {
  std::vector<std::string> types;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
                            (uint32_t(uint8_t(png[at + 2])) << 8) | uint32_t(uint8_t(png[at + 3]));
    types.push_back(png.substr(at + 4, 4));
    at += 12 + size_t(length);
  }
  return types;
}

struct Rgba {
  int r, g, b, a;
};

// A sample at the file's depth as an 8-bit value: low depths stretch to 0..255, 16 bits round.
int to8(int v, int depth) {
  if (depth == 16) return (v * 255 + 32767) / 65535;
  return v * 255 / ((1 << depth) - 1);
}

Rgba expected_pixel(const Source &src, int i) {
  const int depth = src.format.depth;
  const int *s = &src.samples[size_t(i) * channels_of(src.format.colour_type)];
  switch (src.format.colour_type) {
    case kGray: {
      const int g = to8(s[0], depth);
      return {g, g, g, src.has_trns && s[0] == src.trns.gray ? 0 : 255};
    }
    case kGrayAlpha: {
      const int g = to8(s[0], depth);
      return {g, g, g, to8(s[1], depth)};
    }
    case kColour: {
      const bool keyed = src.has_trns && s[0] == src.trns.red && s[1] == src.trns.green && s[2] == src.trns.blue;
      return {to8(s[0], depth), to8(s[1], depth), to8(s[2], depth), keyed ? 0 : 255};
    }
    case kPalette: {
      const spng_plte_entry &e = src.plte.entries[s[0]];
      const int a = src.has_trns && uint32_t(s[0]) < src.trns.n_type3_entries ? src.trns.type3_alpha[s[0]] : 255;
      return {e.red, e.green, e.blue, a};
    }
    default:
      return {to8(s[0], depth), to8(s[1], depth), to8(s[2], depth), to8(s[3], depth)};
  }
}

class KitPngFormats : public KitTest {
 protected:
  // Draws the image opaque, then with its alpha over black and over white, and compares every pixel:
  // the opaque copy shows the colour exactly (within 1 where 16-bit samples are rounded), the blended
  // ones show colour x alpha within the software blender's rounding.
  ::testing::AssertionResult shows_source(int image, const Source &src) {
    const int exact = src.format.depth == 16 ? 1 : 0, blended = exact + 2;
    ClearDrawTarget();
    DrawImage(0, 0, image, 0);
    const std::vector<uint32_t> opaque = kit_test_back_buffer();
    ClearDrawTarget();
    DrawImage(0, 0, image, 1);
    const std::vector<uint32_t> on_black = kit_test_back_buffer();
    DrawRectangle(0, 0, kWidth, kHeight, MakeColorValue(255, 255, 255), 1);
    DrawImage(0, 0, image, 1);
    const std::vector<uint32_t> on_white = kit_test_back_buffer();
    int wrong = 0, transparent = 0;
    std::string first;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const Rgba want = expected_pixel(src, y * kWidth + x);
        transparent += want.a == 0;
        auto over = [&want](int c, int under) { return (c * want.a + under * (255 - want.a)) / 255; };
        const Rgb black = {over(want.r, 0), over(want.g, 0), over(want.b, 0)};
        const Rgb white = {over(want.r, 255), over(want.g, 255), over(want.b, 255)};
        auto bad = [&](const char *how, ::testing::AssertionResult r) {
          if (r) return;
          if (wrong++ == 0)
            first = std::string(how) + " at (" + std::to_string(x) + ", " + std::to_string(y) + "), alpha " +
                    std::to_string(want.a) + ": " + r.message();
        };
        bad("opaque", near_rgb(pixel(opaque, x, y), {want.r, want.g, want.b}, exact));
        bad("over black", near_rgb(pixel(on_black, x, y), black, blended));
        bad("over white", near_rgb(pixel(on_white, x, y), white, blended));
      }
    }
    if (src.has_trns && transparent == 0) return ::testing::AssertionFailure() << "no pixel is keyed out by tRNS";
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " wrong pixels, the first " << first;
  }
};

TEST_F(KitPngFormats, EveryColourTypeDepthInterlaceAndChunkSetLoadsWithItsPixels) {
  const char *seed_dir = std::getenv("PNG_SEED_DIR");
  for (const Format &format : kFormats) {
    for (const Chunks &chunks : kChunkSets) {
      // The tRNS set alone adds nothing where tRNS is not allowed (alpha channels); "every chunk" leaves it out there.
      if (chunks.trns && !chunks.others && !trns_allowed(format.colour_type)) continue;
      const Source src = make_source(format, chunks.trns);
      for (bool interlaced : {false, true}) {
        const std::string name =
            std::string(format.name) + (interlaced ? " interlaced" : "") + " with " + chunks.name;
        SCOPED_TRACE(name);
        const std::string bytes = encode(src, chunks, interlaced);
        ASSERT_FALSE(bytes.empty());
        const std::vector<std::string> types = chunk_types(bytes);
        auto carries = [&types](const char *type) { return std::find(types.begin(), types.end(), type) != types.end(); };
        EXPECT_EQ(carries("tRNS"), src.has_trns);
        EXPECT_EQ(carries("gAMA"), chunks.gama);
        EXPECT_EQ(carries("sRGB"), chunks.srgb);
        EXPECT_EQ(carries("iCCP"), chunks.iccp);
        EXPECT_EQ(carries("tEXt"), chunks.text);
        EXPECT_EQ(carries("zTXt"), chunks.ztxt);
        EXPECT_EQ(bytes[28], interlaced ? 1 : 0) << "the header's interlace method";
        std::string file_name = name;
        for (char &ch : file_name)
          if (ch == ' ' || ch == '+' || ch == ',') ch = '_';
        file_name += ".png";
        if (seed_dir && chunks.others) {
          std::ofstream out(std::string(seed_dir) + "/" + file_name, std::ios::binary);
          out << bytes;
        }
        const size_t lines_before = kit_test_log().size();
        const int image = LoadImageFile(file(file_name, bytes).c_str(), 0);
        if (image <= 0) {
          ADD_FAILURE() << "refused: " << (kit_test_log().size() > lines_before ? kit_test_log().back() : "");
          continue;
        }
        EXPECT_TRUE(shows_source(image, src));
        ReleaseImage(image, 0);
      }
    }
  }
}

}  // namespace
