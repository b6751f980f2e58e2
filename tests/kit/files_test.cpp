// Files: the CR LF line reader, the byte reader, the end test and files that cannot be opened.
#include "kit_fixture.h"

namespace {

class KitFiles : public KitTest {};

struct LineCase {
  const char *name;
  std::string content;
  int size;
  std::vector<std::string> lines;  // what successive calls give until the end
};

const LineCase kLineCases[] = {
    {"CR LF ends a line", "ab\r\ncd\r\n", 128, {"ab", "cd"}},
    {"lone LF is text", "ab\ncd\r\n", 128, {"ab\ncd"}},
    {"lone CR is text", "a\rb\r\n", 128, {"a\rb"}},
    {"last line without an end", "ab\r\ncd", 128, {"ab", "cd"}},
    {"empty lines", "\r\n\r\nx", 128, {"", "", "x"}},
    {"long line goes on at the next call", "abcdefg\r\nh", 5, {"abcd", "efg", "h"}},
    {"line exactly filling the buffer", "abc\r\ndef\r\n", 4, {"abc", "def"}},
    {"double-byte character not split", "abc\x82\xA0\x82\xA2\r\n", 5, {"abc", "\x82\xA0\x82\xA2"}},
    {"double-byte character that fits", "ab\x82\xA0xyz\r\n", 5, {"ab\x82\xA0", "xyz"}},
    {"trail byte that looks like a letter", "\x83N\x83" "F\r\n", 128, {"\x83N\x83" "F"}},
    {"lead byte before the line end stands alone", "a\x82\r\nb", 128, {"a\x82", "b"}},
    {"empty file", "", 128, {}},
    {"one-byte buffer drops a character a call", "ab\r\nc", 1, {"", "", ""}},
    {"two-byte buffer drops a double-byte character", "\x82\xA0x\r\n", 2, {"", "x"}},
    {"two-byte buffer takes single bytes", "ab\r\n", 2, {"a", "b"}},
};

TEST_F(KitFiles, LineReaderSplitsAtCrLfOnly) {
  for (const LineCase &c : kLineCases) {
    SCOPED_TRACE(c.name);
    int handle = OpenKitFile(file("lines", c.content).c_str(), 0);
    ASSERT_NE(handle, 0);
    std::vector<std::string> got;
    char buf[128];
    while (!IsKitFileAtEnd(handle) && got.size() < 10) {
      memset(buf, 'Z', sizeof buf);
      ASSERT_EQ(ReadKitFileLine(buf, c.size, handle), 0);
      ASSERT_LT(strlen(buf), size_t(c.size));
      got.push_back(buf);
    }
    EXPECT_EQ(got, c.lines);
    EXPECT_EQ(ReadKitFileLine(buf, c.size, handle), -1) << "nothing after the end";
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(CloseKitFile(handle), 0);
  }
}

TEST_F(KitFiles, ByteReaderGivesMinusOneAtTheEndAndAfter) {
  int handle = OpenKitFile(file("bytes", std::string("A\xFF\0", 3)).c_str(), 0);
  ASSERT_NE(handle, 0);
  const int want[] = {65, 255, 0, -1, -1, -1};
  for (int w : want) EXPECT_EQ(ReadKitFileByte(handle), w);
  EXPECT_EQ(IsKitFileAtEnd(handle), 1);
  CloseKitFile(handle);
}

TEST_F(KitFiles, EndIsSeenBeforeAnyReadFails) {
  int handle = OpenKitFile(file("one", "x").c_str(), 0);
  EXPECT_EQ(IsKitFileAtEnd(handle), 0);
  EXPECT_EQ(ReadKitFileByte(handle), 'x');
  EXPECT_EQ(IsKitFileAtEnd(handle), 1);
  CloseKitFile(handle);
}

TEST_F(KitFiles, FilesThatCannotBeOpenedGiveZeroAndAreLogged) {
  std::filesystem::create_directories(path("folder"));
  struct Case {
    const char *name;
    std::string path;
    const char *reason;
  } cases[] = {
      {"missing", path("missing"), "No such file"},
      {"a directory", path("folder"), "is a directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenKitFile(c.path.c_str(), 0), 0);
    ASSERT_FALSE(kit_test_log().empty());
    EXPECT_NE(kit_test_log().back().find(c.path), std::string::npos);
    EXPECT_NE(kit_test_log().back().find(c.reason), std::string::npos) << kit_test_log().back();
  }
  EXPECT_EQ(OpenKitFile(nullptr, 0), 0);
  EXPECT_NE(kit_test_log().back().find("no path"), std::string::npos) << kit_test_log().back();
}

TEST_F(KitFiles, ClosedAndInvalidHandlesAreRejected) {
  int handle = OpenKitFile(file("f", "abc\r\n").c_str(), 0);
  ASSERT_EQ(CloseKitFile(handle), 0);
  char buf[16] = "untouched";
  for (int bad : {0, -1, handle}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(ReadKitFileByte(bad), -1);
    EXPECT_EQ(ReadKitFileLine(buf, sizeof buf, bad), -1);
    EXPECT_EQ(IsKitFileAtEnd(bad), 1);
    EXPECT_EQ(CloseKitFile(bad), -1);
  }
  EXPECT_EQ(kit_test_live_handles(), 0);
}

TEST_F(KitFiles, FilesLeftOpenAreClosedAtShutDown) {
  OpenKitFile(file("f", "abc").c_str(), 0);
  EXPECT_EQ(kit_test_live_handles(), 1);
  ShutDownKit();
  EXPECT_EQ(kit_test_live_handles(), 0);
}

}  // namespace
