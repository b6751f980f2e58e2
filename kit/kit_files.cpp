// Files: read-only handles over stdio with the byte reader and the line reader the game's data files need.
// Only regular files are opened, and no handle reads past kMaxDataFileBytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

// Far above any data file the game reads through a handle; a larger file is refused at the open, and
// one that grows while open is read no further.
constexpr long kMaxDataFileBytes = long(16) << 20;

KitFile *find_file(int file) {
  auto it = state().files.find(file);
  return it == state().files.end() ? nullptr : &it->second;
}

// The first byte of a Shift-JIS double-byte character.
bool is_lead_byte(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A trail byte never lies below 0x40, so a lead byte before a line end stands alone.
bool is_trail_byte(int c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The next byte, or EOF at the end of the file and at the bound, which is logged once.
int get(KitFile &f) {
  const int c = fgetc(f.fp);
  if (c == EOF) return EOF;
  if (f.pos >= kMaxDataFileBytes) {
    ungetc(c, f.fp);
    if (!f.past_bound) log_line("OpenKitFile: %s: file too large, read stops at %ld bytes", f.path.c_str(), f.pos);
    f.past_bound = true;
    return EOF;
  }
  f.pos++;
  return c;
}

void unget(KitFile &f, int c) {
  ungetc(c, f.fp);
  f.pos--;
}

void back_to(KitFile &f, long pos) {
  fseek(f.fp, pos, SEEK_SET);
  f.pos = pos;
}

int peek(KitFile &f) {
  const int c = get(f);
  if (c != EOF) unget(f, c);
  return c;
}

// Consumes a line end at the current position, CR LF or LF alone; anything else is left unread. A CR
// not followed by LF is text: the line reader has always kept it.
bool take_line_end(KitFile &f) {
  const long at = f.pos;
  const int c = get(f);
  if (c == '\n') return true;
  if (c == '\r') {
    if (get(f) == '\n') return true;
    back_to(f, at);
  } else if (c != EOF) {
    unget(f, c);
  }
  return false;
}

// Why a file of this kind and size is not read, or null when it may be.
const char *refusal(const struct stat &st, size_t max_bytes) {
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (uint64_t(st.st_size) > max_bytes) return "file too large";
  return nullptr;
}

// Logs why path cannot be opened, from errno (and names the first missing file of a real run on stderr).
FILE *log_open_error(const char *op, const char *path) {
  const int error = errno;
  log_line("%s: %s: %s", op, path, strerror(error));
  if (error == ENOENT) note_missing_file(op, path);
  return nullptr;
}

}  // namespace

FILE *open_regular_file(const char *op, const char *path, size_t max_bytes, size_t *size) {
  if (!path) {
    log_line("%s: no path", op);
    return nullptr;
  }
  struct stat st;
  if (stat(path, &st) != 0) return log_open_error(op, path);
  int fd = -1;
  if (!refusal(st, max_bytes)) {
    fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return log_open_error(op, path);
    if (fstat(fd, &st) != 0) st.st_mode = 0;  // of no kind that is read
  }
  const char *why = refusal(st, max_bytes);
  FILE *fp = nullptr;
  if (!why && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) fp = fdopen(fd, "rb");
  if (fp) {
    if (size) *size = size_t(st.st_size);
    return fp;
  }
  if (!why) why = strerror(errno);
  if (fd >= 0) close(fd);
  if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > max_bytes)
    log_line("%s: %s: %s (%lld bytes, at most %zu)", op, path, why, (long long)st.st_size, max_bytes);
  else
    log_line("%s: %s: %s", op, path, why);
  return nullptr;
}

bool read_whole_file(const char *op, const char *path, size_t max_bytes, std::vector<uint8_t> &out) {
  size_t size = 0;
  FILE *fp = open_regular_file(op, path, max_bytes, &size);
  out.clear();
  return fp && read_open_file(op, path, fp, size, max_bytes, out);
}

bool read_open_file(const char *op, const char *path, FILE *fp, size_t size, size_t max_bytes, std::vector<uint8_t> &out) {
  std::unique_ptr<FILE, int (*)(FILE *)> closing(fp, fclose);  // closed also when the buffer cannot be had
  out.clear();
  rewind(fp);
  // The size the file had when opened sizes the buffer once, so a large file is not copied again as
  // the buffer grows; reading then goes on to the end, since the file may change while it is read.
  if (size > 0) {
    out.resize(size);
    out.resize(fread(out.data(), 1, out.size(), fp));
  }
  unsigned char chunk[65536];
  size_t got;
  bool too_large = false;
  while ((got = fread(chunk, 1, sizeof chunk, fp)) > 0) {
    if (out.size() + got > max_bytes) {
      too_large = true;
      break;
    }
    out.insert(out.end(), chunk, chunk + got);
  }
  const bool failed = ferror(fp) != 0;
  closing.reset();
  if (too_large || failed) {
    log_line("%s: %s: %s", op, path, too_large ? "file too large" : "read error");
    out.clear();
    return false;
  }
  return true;
}

int adopt_file(FILE *fp, const char *path) {
  if (!fp) return 0;
  int handle = next_handle();
  KitFile &f = state().files[handle];
  f.fp = fp;
  f.path = path;
  f.pos = std::max(ftell(fp), 0L);
  return handle;
}

void files_close() {
  State &s = state();
  for (auto &entry : s.files)
    if (entry.second.fp) fclose(entry.second.fp);
  s.files.clear();
}

}  // namespace kit

using namespace kit;

int OpenKitFile(const char *path, int) {
  PhaseTimer timed(PhaseFile);
  FILE *fp = open_regular_file("OpenKitFile", path, size_t(kMaxDataFileBytes));
  return fp ? adopt_file(fp, path) : 0;
}

int CloseKitFile(int file) {
  State &s = state();
  auto it = s.files.find(file);
  if (it == s.files.end()) return -1;
  fclose(it->second.fp);
  s.files.erase(it);
  return 0;
}

int IsKitFileAtEnd(int file) {
  KitFile *f = find_file(file);
  if (!f) return 1;
  return f->ended || peek(*f) == EOF ? 1 : 0;
}

int ReadKitFileByte(int file) {
  PhaseTimer timed(PhaseFile);
  KitFile *f = find_file(file);
  if (!f || f->ended) return -1;
  int c = get(*f);
  if (c == EOF) {
    f->ended = true;
    return -1;
  }
  return c;
}

int ReadKitFileLine(char *buf, int size, int file) {
  PhaseTimer timed(PhaseFile);
  KitFile *f = find_file(file);
  if (!f || !buf || size <= 0) return -1;
  buf[0] = 0;
  if (f->ended || peek(*f) == EOF) return -1;
  int n = 0;
  const int room = size - 1;
  for (;;) {
    if (take_line_end(*f)) {
      buf[n] = 0;
      return 0;
    }
    const long at = f->pos;
    int c = get(*f);
    if (c == EOF) break;
    const bool pair = is_lead_byte(c) && is_trail_byte(peek(*f));
    const int width = pair ? 2 : 1;
    if (n + width > room) {
      // A character that does not fit starts the next call; one that could never fit (a buffer of
      // one or two bytes) is dropped, so every call moves on.
      if (n > 0) {
        back_to(*f, at);
        break;
      }
      if (pair) get(*f);
      break;
    }
    buf[n++] = char(c);
    if (pair) buf[n++] = char(get(*f));
    if (n == room) break;
  }
  buf[n] = 0;
  // A line exactly filling the buffer still ends here, not as an empty line at the next call.
  take_line_end(*f);
  return 0;
}

int WriteLogLine(const char *format, ...) {
  if (!format) return -1;
  va_list args;
  va_start(args, format);
  const std::string text = vformat(format, args);
  va_end(args);
  log_line("%s", text.c_str());
  return 0;
}
