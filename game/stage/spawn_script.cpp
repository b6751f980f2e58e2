// The stage spawn script, read byte by byte into the spawn table.
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/records.h"
#include "kit.h"
#include "stage/stage.h"

// ---- the file's shape ----
const int SCRIPT_NAME_SIZE = 32;
const int FIELD_TEXT_SIZE = 64;  // bytes of text a field holds; the buffer adds the terminator
const int COLUMN_COUNT = 18;
const int HEADER_LINES = 2;
const int END_OF_FILE = -1;
const int END_BYTE = 0xFF;  // ends the read as the end of the file does

// ---- number conversion ----

static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
static bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Leading white space, a sign, then decimal digits up to the first other byte. The value is
// gathered modulo 2^64, so its low bits are exact however long the digits run.
static uint64_t parse_integer_bits(const char *text) {
  while (is_blank(*text)) text++;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  uint64_t value = 0;
  while (is_digit(*text)) value = value * 10 + (uint64_t)(*text++ - '0');
  return negative ? 0 - value : value;
}

static i32 to_int32(const char *text) {
  uint32_t low = (uint32_t)parse_integer_bits(text);
  return low < 0x80000000u ? (i32)low : (i32)((int64_t)low - 0x100000000LL);
}

static i8 to_int8(const char *text) {
  int low = (int)(parse_integer_bits(text) & 0xFF);
  return (i8)(low < 0x80 ? low : low - 0x100);
}

// Leading white space, then sign, digits, a point and an exponent only: no "nan", "inf" or
// hexadecimal. A value beyond the largest real becomes the largest real of its sign.
static f64 to_real(const char *text) {
  while (is_blank(*text)) text++;
  const char *p = text;
  if (*p == '-' || *p == '+') p++;
  int digits = 0;
  while (is_digit(*p)) p++, digits++;
  if (*p == '.') {
    p++;
    while (is_digit(*p)) p++, digits++;
  }
  if (digits == 0) return 0;
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    if (*q == '-' || *q == '+') q++;
    if (is_digit(*q)) {
      while (is_digit(*q)) q++;
      p = q;
    }
  }
  char number[FIELD_TEXT_SIZE + 1];  // the number's own bytes, without what follows them
  int length = (int)(p - text);
  for (int i = 0; i < length; i++) number[i] = text[i];
  number[length] = 0;
  double value = strtod(number, nullptr);
  if (value > DBL_MAX) return DBL_MAX;
  if (value < -DBL_MAX) return -DBL_MAX;
  return value;
}

// The field of one column into its row; the file puts the bullet colour (8) before the kind (10).
static void store_field(SpawnEntry &row, int column, const char *text) {
  switch (column) {
    case 0: row.frame = to_int32(text); break;
    case 1: row.pattern = to_int32(text); break;
    case 2: row.kind = to_int8(text); break;
    case 3: row.x = to_real(text); break;
    case 4: row.y = to_real(text); break;
    case 5: row.speed = to_real(text); break;
    case 6: row.fire_frame = to_int32(text); break;
    case 7: row.barrage_pattern = to_int8(text); break;
    case 8: row.bullet_colour = to_int8(text); break;
    case 9: row.hp = to_int32(text); break;
    case 10: row.bullet_kind = to_int8(text); break;
    case 11: row.wait = to_int32(text); break;
    default: row.drops[column - 12] = to_int8(text); break;
  }
}

// ---- reading ----

// Skips bytes up to and including the next LF; false when the file ended first.
static bool skip_line(int file) {
  for (;;) {
    int b = ReadKitFileByte(file);
    if (b == END_OF_FILE) return false;
    if (b == '\n') return true;
  }
}

// Reads one field into text (zero-terminated); false when the file ended or an 0xFF came first,
// which drops the field in progress. A slash drops what the field gathered and the rest of its
// line, and the same field starts again after it.
static bool read_field(int file, char (&text)[FIELD_TEXT_SIZE + 1]) {
  int p = 0;
  for (;;) {
    int b = ReadKitFileByte(file);
    if (b == END_OF_FILE || b == END_BYTE) return false;
    text[p] = (char)b;
    if (b == '/') {
      if (!skip_line(file)) return false;
      p = 0;
    } else if (b == ',' || b == '\n') {
      text[p] = 0;
      return true;
    } else if (++p == FIELD_TEXT_SIZE) {
      text[p] = 0;
      return true;
    }
  }
}

// Fills spawn_table from row 0, column 0. Rows past the table's end are read and dropped.
void load_stage_script(int stage) {
  char name[SCRIPT_NAME_SIZE];
  snprintf(name, sizeof name, "../dat/csv/story%d", stage);
  int file = OpenKitFile(name, 0);
  if (file == 0) {
    PrintScreenConsole("read error\n");
    return;
  }
  const bool empty = IsKitFileAtEnd(file) != 0;
  bool more = true;
  for (int line = 0; line < HEADER_LINES && more; line++) more = skip_line(file);
  char text[FIELD_TEXT_SIZE + 1];
  int row = 0, column = 0;
  bool any_field = false;
  while (more && read_field(file, text)) {
    any_field = true;
    if (row < SPAWN_ROW_COUNT) store_field(spawn_table[row], column, text);
    if (++column == COLUMN_COUNT) {
      column = 0;
      if (row < SPAWN_ROW_COUNT) row++;
    }
  }
  CloseKitFile(file);
  // A file with bytes in it but not one field, such as one whose lines end with CR alone, read as all
  // header: the stage runs without its enemies, so the log says why.
  if (!empty && !any_field)
    WriteLogLine("load_stage_script: %s: no enemy rows (two header lines, then rows ended by LF)", name);
}
