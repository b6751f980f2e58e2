// Text: fonts found through fontconfig, Shift-JIS to UTF-8, drawn and measured text, and the screen console.
#include <fontconfig/fontconfig.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

// A named family is matched as that name with ":lang=ja" appended, so every lookup asks for
// Japanese coverage.
constexpr const char *kDefaultFacePattern = "VL Gothic:lang=ja";  // any Japanese-capable face will do
// When the cache reaches this size, the older half is evicted before a new string is added.
constexpr size_t kTextCacheLimit = 512;                            // rendered strings kept as textures
// Once the console passes this count, the oldest lines are dropped.
constexpr size_t kConsoleLineLimit = 1000;                         // console lines kept in memory
constexpr SDL_Color kConsoleColour = {255, 255, 255, 255};

// A face file and its face index within the file; the index is 0 unless fontconfig reports
// another.
struct FaceFile {
  std::string path;
  int index = 0;
};

// last_use is a stamp from text_cache_clock. A higher stamp means more recent use, and eviction
// compares these stamps.
struct CachedText {
  SDL_Texture *texture = nullptr;
  int width = 0, height = 0;
  uint64_t last_use = 0;
};

std::unordered_map<std::string, CachedText> text_cache;
uint64_t text_cache_clock = 0;

std::map<std::string, FaceFile> found_faces;  // forgotten at shut-down, so a new run looks again

// The face file for a family name (empty: the default), looked up once per name.
bool find_face(const std::string &family, FaceFile &out) {
  // A cached failure is stored with an empty path, so a family that has no face is asked of
  // fontconfig only once per run.
  std::map<std::string, FaceFile> &found = found_faces;
  auto it = found.find(family);
  if (it != found.end()) {
    out = it->second;
    return !out.path.empty();
  }
  FaceFile face;
  // If FcInit fails, an empty face is cached and the lookup reports no face.
  if (FcInit()) {
    std::string pattern_text = family.empty() ? kDefaultFacePattern : family + ":lang=ja";
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(pattern_text.c_str()));
    if (pattern) {
      // These substitutions fill in configured and default properties on the pattern before it is
      // matched.
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result;
      FcPattern *match = FcFontMatch(nullptr, pattern, &result);
      if (match) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
          face.path = reinterpret_cast<const char *>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
        FcPatternDestroy(match);
      }
      FcPatternDestroy(pattern);
    }
    FcFini();  // the answer is kept above; fontconfig's caches need not stay
  }
  found[family] = face;
  out = face;
  return !face.path.empty();
}

// SDL_ttf is initialised on first use and left running until text_close.
bool ensure_ttf() {
  if (TTF_WasInit()) return true;
  return TTF_Init() == 0;
}

TTF_Font *open_font(const std::string &family, int size) {
  if (!ensure_ttf()) return nullptr;
  FaceFile face;
  if (!find_face(family, face)) {
    log_line("font %s: no face found", family.empty() ? "(default)" : family.c_str());
    return nullptr;
  }
  TTF_Font *font = TTF_OpenFontIndex(face.path.c_str(), size, face.index);
  if (!font) log_line("font %s: %s", face.path.c_str(), TTF_GetError());
  return font;
}

Font *default_font() {
  State &s = state();
  // A failed open sets default_font_missing, so later calls stop retrying. text_close clears that
  // flag.
  if (!s.default_font.ttf && !s.default_font_missing) {
    s.default_font.ttf = open_font("", kDefaultFontSize);
    s.default_font.size = kDefaultFontSize;
    s.default_font_missing = !s.default_font.ttf;
  }
  return s.default_font.ttf ? &s.default_font : nullptr;
}

Font *find_font(int font) {
  auto it = state().fonts.find(font);
  return it == state().fonts.end() ? nullptr : &it->second;
}

void drop_cached_text() {
  for (auto &entry : text_cache) destroy_texture(entry.second.texture);
  text_cache.clear();
}

// One line of UTF-8 text as a texture, rendered once and kept while it is in use.
const CachedText *text_texture(Font &font, int font_key, const std::string &line, int colour) {
  State &s = state();
  if (line.empty()) return nullptr;
  // The key combines font, colour and text. For example, white text 0xFFFFFF "Hi" with the default
  // font becomes "0:16777215:Hi". An empty line returns null before any lookup.
  std::string key = std::to_string(font_key) + ":" + std::to_string(colour) + ":" + line;
  auto it = text_cache.find(key);
  if (it != text_cache.end()) {
    it->second.last_use = ++text_cache_clock;
    return &it->second;
  }
  if (text_cache.size() >= kTextCacheLimit) {
    // Evict the older half.
    std::vector<uint64_t> uses;
    for (auto &entry : text_cache) uses.push_back(entry.second.last_use);
    // nth_element finds the median stamp, and entries strictly below it are destroyed. With 512
    // entries stamped 1 to 512, the cut is 257, so stamps 1 to 256 go and 256 entries remain.
    std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
    uint64_t cut = uses[uses.size() / 2];
    for (auto e = text_cache.begin(); e != text_cache.end();) {
      if (e->second.last_use < cut) {
        destroy_texture(e->second.texture);
        e = text_cache.erase(e);
      } else {
        ++e;
      }
    }
  }
  PhaseTimer timed(PhaseText);
  // colour is read as 0xRRGGBB; for example, 0xFF8000 gives r 255, g 128, b 0, always at full
  // alpha.
  SDL_Color c = {Uint8(colour >> 16), Uint8(colour >> 8), Uint8(colour), 255};
  SDL_Surface *surface = TTF_RenderUTF8_Blended(font.ttf, line.c_str(), c);
  if (!surface) return nullptr;
  CachedText entry;
  entry.texture = SDL_CreateTextureFromSurface(s.renderer, surface);
  entry.width = surface->w;
  entry.height = surface->h;
  entry.last_use = ++text_cache_clock;
  SDL_FreeSurface(surface);
  // A texture that failed to be created is not cached, so the next call for the same key renders
  // again.
  if (!entry.texture) return nullptr;
  // The pointer stays valid until an eviction erases this entry, so callers use it at once.
  return &(text_cache[key] = entry);
}

// The result always has at least one line: "" gives {""}, and "a\n" gives {"a", ""}.
std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines(1);
  for (char ch : text) {
    if (ch == '\n')
      lines.emplace_back();
    else
      lines.back() += ch;
  }
  return lines;
}

int line_width(Font &font, const std::string &line) {
  if (line.empty()) return 0;
  int w = 0, h = 0;
  // A line that fails to measure counts as width 0.
  if (TTF_SizeUTF8(font.ttf, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

// Draws UTF-8 text with its top-left at (x, y) in the current blend mode; lines break at '\n'.
void draw_text(Font &font, int font_key, int x, int y, const std::string &utf8, int colour, int edge_colour) {
  if (drawing_skipped()) return;
  State &s = state();
  if (!ensure_renderer()) return;
  // An empty clip rectangle draws nothing.
  if (s.clip.w <= 0 || s.clip.h <= 0) return;
  // With BlendNone, text is still blended by its glyph alpha, at full opacity. Other modes use the
  // low byte of blend_param as the alpha.
  int mode = s.blend_mode == BlendNone ? BlendAlpha : s.blend_mode;
  Uint8 alpha = s.blend_mode == BlendNone ? 255 : Uint8(s.blend_param);
  // Each line is placed one line skip below the previous one, measured from y.
  int skip = TTF_FontLineSkip(font.ttf);
  std::vector<std::string> lines = split_lines(utf8);
  for (size_t i = 0; i < lines.size(); ++i) {
    int line_y = y + int(i) * skip;
    auto blit = [&](int colour_value, int dx, int dy) {
      const CachedText *t = text_texture(font, font_key, lines[i], colour_value);
      if (!t) return;
      SpriteLook look;  // text is never tinted nor filtered
      look.blend = static_cast<SDL_BlendMode>(sdl_blend_for(mode));
      look.alpha = alpha;
      SDL_FRect dst = {float(x + dx), float(line_y + dy), float(t->width), float(t->height)};
      draw_texture(t->texture, nullptr, &dst, 0.0, false, look);
    };
    // The edge is eight copies at offsets of -edge, 0 and +edge on each axis, skipping the centre;
    // edge 2 gives offsets -2, 0 and 2. The main colour is drawn last, on top of them.
    if (font.edge > 0) {
      for (int dy = -font.edge; dy <= font.edge; dy += font.edge)
        for (int dx = -font.edge; dx <= font.edge; dx += font.edge)
          if (dx || dy) blit(edge_colour, dx, dy);
    }
    blit(colour, 0, 0);
  }
}

int measure_text(Font &font, const std::string &utf8) {
  int widest = 0;
  for (const std::string &line : split_lines(utf8)) widest = std::max(widest, line_width(font, line));
  return widest;
}

// console_line_open tells whether the last line still takes text. A '\n' closes that line, so the
// next character opens a new one, while text without '\n' continues the same line across calls.
// For example, "a\n\nb" yields "a", "" and "b".
void console_append(const std::string &utf8) {
  State &s = state();
  for (char ch : utf8) {
    if (!s.console_line_open) {
      s.console.emplace_back();
      s.console_line_open = true;
    }
    if (ch == '\n')
      s.console_line_open = false;
    else
      s.console.back() += ch;
  }
  if (s.console.size() > kConsoleLineLimit)
    s.console.erase(s.console.begin(), s.console.begin() + (s.console.size() - kConsoleLineLimit));
}

}  // namespace

// The text is converted from CP932 to UTF-8 with one converter opened on first use. If that open
// failed, the bytes are returned unchanged. The converter is reset before each string so no state
// carries over from the last one.
std::string sjis_to_utf8(const char *text) {
  if (!text) return std::string();
  static iconv_t converter = iconv_open("UTF-8", "CP932");
  std::string out;
  size_t in_left = strlen(text);
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(text, in_left);
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char *in = const_cast<char *>(text);
  char buffer[256];
  // Output is produced in 256-byte chunks. E2BIG only means the chunk filled, so the loop appends
  // it and goes on.
  while (in_left > 0) {
    char *o = buffer;
    size_t o_left = sizeof buffer;
    size_t rc = iconv(converter, &in, &in_left, &o, &o_left);
    out.append(buffer, size_t(o - buffer));
    if (rc == size_t(-1) && errno != E2BIG) {
      // An undecodable or cut-off character: show '?' and go on after its first byte.
      out += '?';
      ++in;
      --in_left;
      // The reset clears the shift state left by the failed character before conversion resumes.
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

void text_draw_console() {
  State &s = state();
  if (s.console.empty() || !s.renderer) return;
  Font *font = default_font();
  if (!font) return;
  int skip = TTF_FontLineSkip(font->ttf);
  // A non-positive skip would divide by zero in the next step, so the default font size stands in
  // for it.
  if (skip <= 0) skip = kDefaultFontSize;
  // Only the newest lines that fit the screen are drawn; a 20-pixel skip on a 480-pixel screen
  // shows the last 24 lines.
  size_t visible = size_t(kScreenHeight / skip);
  size_t first = s.console.size() > visible ? s.console.size() - visible : 0;
  // Drawn above the frame whatever drawing state the game left behind.
  SDL_Rect saved_clip = s.clip;
  int saved_mode = s.blend_mode, saved_param = s.blend_param;
  // A full-screen clip and BlendNone make the console draw opaque everywhere. The game's clip and
  // blend state are restored afterwards, and the clip is reapplied.
  s.clip = {0, 0, kScreenWidth, kScreenHeight};
  video_apply_clip();
  s.blend_mode = BlendNone;
  s.blend_param = 0;
  int colour = (kConsoleColour.r << 16) | (kConsoleColour.g << 8) | kConsoleColour.b;
  for (size_t i = first; i < s.console.size(); ++i)
    draw_text(*font, 0, 0, int(i - first) * skip, s.console[i], colour, 0);
  s.clip = saved_clip;
  s.blend_mode = saved_mode;
  s.blend_param = saved_param;
  video_apply_clip();
}

// Cached text textures are destroyed before the fonts are closed. SDL_ttf counts its inits, so
// TTF_Quit is repeated until it reports none left.
void text_close() {
  State &s = state();
  drop_cached_text();
  for (auto &entry : s.fonts) TTF_CloseFont(entry.second.ttf);
  s.fonts.clear();
  if (s.default_font.ttf) TTF_CloseFont(s.default_font.ttf);
  s.default_font = Font{};
  s.default_font_missing = false;
  found_faces.clear();
  while (TTF_WasInit()) TTF_Quit();
}

}  // namespace kit

using namespace kit;

// The call is recorded before any check, so failed creations still appear in the call log. A size
// of 0 or less falls back to kDefaultFontSize, and a negative edge is stored as 0. The unnamed
// parameters are ignored.
int CreateFontToHandle(const char *face, int size, int, int, int, int edge_size, int, int, int) {
  State &s = state();
  std::string family = face ? sjis_to_utf8(face) : std::string();
  record("CreateFontToHandle", {double(size), double(edge_size)}, family);
  if (int(s.fonts.size()) >= kMaxFonts) {
    log_line("CreateFontToHandle: the kit already holds %d fonts", kMaxFonts);
    return -1;
  }
  if (size <= 0) size = kDefaultFontSize;
  TTF_Font *ttf = open_font(family, size);
  if (!ttf) return -1;
  int handle = next_handle();
  s.fonts[handle] = Font{ttf, size, edge_size > 0 ? edge_size : 0};
  return handle;
}

int DrawTextString(int x, int y, const char *text, int colour, int edge_colour) {
  std::string utf8 = sjis_to_utf8(text);
  record("DrawTextString", {double(x), double(y), double(colour), double(edge_colour)}, utf8);
  // The default font uses cache key 0, the same key text_draw_console uses.
  Font *font = default_font();
  if (!font) return -1;
  draw_text(*font, 0, x, y, utf8, colour, edge_colour);
  return 0;
}

int DrawTextStringWithFont(int x, int y, const char *text, int colour, int font, int edge_colour, int vertical) {
  std::string utf8 = sjis_to_utf8(text);
  record("DrawTextStringWithFont",
         {double(x), double(y), double(colour), double(font), double(edge_colour), double(vertical)}, utf8);
  // An unknown handle returns -1 after the call is recorded, without drawing.
  Font *f = find_font(font);
  if (!f) return -1;
  draw_text(*f, font, x, y, utf8, colour, edge_colour);
  return 0;
}

int DrawTextFormat(int x, int y, int colour, const char *format, ...) {
  va_list args;
  va_start(args, format);
  // The format is expanded before conversion, so Shift-JIS arguments are converted together with
  // the rest of the text.
  std::string utf8 = sjis_to_utf8(vformat(format, args).c_str());
  va_end(args);
  record("DrawTextFormat", {double(x), double(y), double(colour)}, utf8);
  Font *font = default_font();
  if (!font) return -1;
  draw_text(*font, 0, x, y, utf8, colour, 0);
  return 0;
}

int DrawTextFormatWithFont(int x, int y, int colour, int font, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string utf8 = sjis_to_utf8(vformat(format, args).c_str());
  va_end(args);
  record("DrawTextFormatWithFont", {double(x), double(y), double(colour), double(font)}, utf8);
  Font *f = find_font(font);
  if (!f) return -1;
  draw_text(*f, font, x, y, utf8, colour, 0);
  return 0;
}

int MeasureTextFormatWithFont(int font, const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string utf8 = sjis_to_utf8(vformat(format, args).c_str());
  va_end(args);
  record("MeasureTextFormatWithFont", {double(font)}, utf8);
  Font *f = find_font(font);
  if (!f) return -1;
  // This returns the pixel width of the widest line, or -1 for an unknown font.
  return measure_text(*f, utf8);
}

int PrintScreenConsole(const char *format, ...) {
  va_list args;
  va_start(args, format);
  std::string utf8 = sjis_to_utf8(vformat(format, args).c_str());
  va_end(args);
  record("PrintScreenConsole", {}, utf8);
  // The text is only stored here; text_draw_console draws the lines later.
  console_append(utf8);
  return 0;
}
