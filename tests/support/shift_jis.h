// Test support: texts between UTF-8 (the tests' sources) and the Shift-JIS bytes the game holds.
#pragma once

#include <iconv.h>

#include <string>

// `text` converted from one code page to the other; bytes that do not convert end it.
inline std::string convert_text(const std::string &text, const char *to, const char *from) {
  iconv_t cd = iconv_open(to, from);
  std::string in = text, out(text.size() * 3 + 1, '\0');
  char *src = &in[0], *dst = &out[0];
  size_t src_left = in.size(), dst_left = out.size();
  iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  out.resize(out.size() - dst_left);
  return out;
}

inline std::string sjis_from_utf8(const std::string &utf8) { return convert_text(utf8, "CP932", "UTF-8"); }
inline std::string utf8_from_sjis(const std::string &sjis) { return convert_text(sjis, "UTF-8", "CP932"); }
