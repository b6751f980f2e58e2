// Files: read-only handles over stdio with the byte reader and the CR LF line reader the game's data files need.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "kit_internal.h"

namespace kit {

namespace {

KitFile *find_file(int file) {
  auto it = state().files.find(file);
  return it == state().files.end() ? nullptr : &it->second;
}

// The first byte of a Shift-JIS double-byte character.
bool is_lead_byte(int c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// A trail byte never lies below 0x40, so a lead byte before a line end stands alone.
bool is_trail_byte(int c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

int peek(FILE *fp) {
  int c = fgetc(fp);
  if (c != EOF) ungetc(c, fp);
  return c;
}

// Consumes a CR LF at the current position, if there is one; anything else is left unread.
bool take_line_end(FILE *fp) {
  long at = ftell(fp);
  int c = fgetc(fp);
  if (c == '\r' && fgetc(fp) == '\n') return true;
  if (c != EOF) fseek(fp, at, SEEK_SET);
  return false;
}

// A path that names something other than a folder, else false with a Log.txt line naming op and path
// (and the first missing file of a real run on stderr).
bool check_file_path(const char *op, const char *path, struct stat &st) {
  if (!path) {
    log_line("%s: no path", op);
    return false;
  }
  if (stat(path, &st) != 0) {
    const int error = errno;
    log_line("%s: %s: %s", op, path, strerror(error));
    if (error == ENOENT) note_missing_file(op, path);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    log_line("%s: %s: is a directory", op, path);
    return false;
  }
  return true;
}

}  // namespace

bool read_whole_file(const char *op, const char *path, size_t max_bytes, std::vector<uint8_t> &out) {
  out.clear();
  struct stat st;
  if (!check_file_path(op, path, st)) return false;
  if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > max_bytes) {
    log_line("%s: %s: file too large (%lld bytes, at most %zu)", op, path, (long long)st.st_size, max_bytes);
    return false;
  }
  FILE *fp = fopen(path, "rb");
  if (!fp) {
    log_line("%s: %s: %s", op, path, strerror(errno));
    return false;
  }
  // Read to the end rather than trusting the size: the file may change, or not be a regular file.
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
  fclose(fp);
  if (too_large || failed) {
    log_line("%s: %s: %s", op, path, too_large ? "file too large" : "read error");
    out.clear();
    return false;
  }
  return true;
}

int adopt_file(FILE *fp) {
  if (!fp) return 0;
  int handle = next_handle();
  state().files[handle] = KitFile{fp, false};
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
  struct stat st;
  if (!check_file_path("OpenKitFile", path, st)) return 0;
  FILE *fp = fopen(path, "rb");
  if (!fp) {
    log_line("OpenKitFile: %s: %s", path, strerror(errno));
    return 0;
  }
  return adopt_file(fp);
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
  return f->ended || peek(f->fp) == EOF ? 1 : 0;
}

int ReadKitFileByte(int file) {
  KitFile *f = find_file(file);
  if (!f || f->ended) return -1;
  int c = fgetc(f->fp);
  if (c == EOF) {
    f->ended = true;
    return -1;
  }
  return c;
}

int ReadKitFileLine(char *buf, int size, int file) {
  KitFile *f = find_file(file);
  if (!f || !buf || size <= 0) return -1;
  buf[0] = 0;
  if (f->ended || peek(f->fp) == EOF) return -1;
  FILE *fp = f->fp;
  int n = 0;
  const int room = size - 1;
  for (;;) {
    if (take_line_end(fp)) {
      buf[n] = 0;
      return 0;
    }
    const long at = ftell(fp);
    int c = fgetc(fp);
    if (c == EOF) break;
    const bool pair = is_lead_byte(c) && is_trail_byte(peek(fp));
    const int width = pair ? 2 : 1;
    if (n + width > room) {
      // A character that does not fit starts the next call; one that could never fit (a buffer of
      // one or two bytes) is dropped, so every call moves on.
      if (n > 0) {
        fseek(fp, at, SEEK_SET);
        break;
      }
      if (pair) fgetc(fp);
      break;
    }
    buf[n++] = char(c);
    if (pair) buf[n++] = char(fgetc(fp));
    if (n == room) break;
  }
  buf[n] = 0;
  // A line exactly filling the buffer still ends here, not as an empty line at the next call.
  take_line_end(fp);
  return 0;
}
