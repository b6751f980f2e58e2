// Files: the line reader (CR LF or LF), the byte reader, the end test, files that cannot be opened, and
// the refusal of what is not a regular file or is too large, by every reader of files.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kit_fixture.h"

namespace {

class KitFiles : public KitTest {};

// One reading of a file: size is the buffer length handed to ReadKitFileLine, so every line it
// gives must hold at most size - 1 bytes before its terminating 0.
struct LineCase {
  const char *name;
  std::string content;
  int size;
  std::vector<std::string> lines;  // what successive calls give until the end
};

// Traced with size 5: "abcdefg\r\nh" gives "abcd" (4 bytes and the 0), then "efg" up to its CR LF,
// then "h". A two-byte character is never split: after "abc" only one byte is left, so the pair
// opens the next call. A one-byte buffer has room only for the 0, so each call gives "" and moves
// past one character.
const LineCase kLineCases[] = {
    {"CR LF ends a line", "ab\r\ncd\r\n", 128, {"ab", "cd"}},
    {"LF alone ends a line", "ab\ncd\n", 128, {"ab", "cd"}},
    {"CR LF and LF mixed", "ab\ncd\r\nef\ngh", 128, {"ab", "cd", "ef", "gh"}},
    {"lone CR is text", "a\rb\r\n", 128, {"a\rb"}},
    {"CR before CR LF is text", "a\r\r\nb\r\n", 128, {"a\r", "b"}},
    {"CR at the end is text", "ab\r", 128, {"ab\r"}},
    {"CR-only line ends make one line", "ab\rcd\r", 128, {"ab\rcd\r"}},
    {"last line without an end", "ab\r\ncd", 128, {"ab", "cd"}},
    {"empty lines", "\r\n\r\nx", 128, {"", "", "x"}},
    {"empty LF lines", "\n\n\r\nx\n", 128, {"", "", "", "x"}},
    {"long line goes on at the next call", "abcdefg\r\nh", 5, {"abcd", "efg", "h"}},
    {"long LF line goes on at the next call", "abcdefg\nh", 5, {"abcd", "efg", "h"}},
    {"line exactly filling the buffer", "abc\r\ndef\r\n", 4, {"abc", "def"}},
    {"LF line exactly filling the buffer", "abc\ndef\n", 4, {"abc", "def"}},
    {"double-byte character not split", "abc\x82\xA0\x82\xA2\r\n", 5, {"abc", "\x82\xA0\x82\xA2"}},
    {"double-byte character not split before LF", "abc\x82\xA0\x82\xA2\nd", 5, {"abc", "\x82\xA0\x82\xA2", "d"}},
    {"double-byte character that fits", "ab\x82\xA0xyz\r\n", 5, {"ab\x82\xA0", "xyz"}},
    {"trail byte that looks like a letter", "\x83N\x83" "F\r\n", 128, {"\x83N\x83" "F"}},
    {"lead byte before the line end stands alone", "a\x82\r\nb", 128, {"a\x82", "b"}},
    {"lead byte before LF stands alone", "a\x82\nb\x9F\r\n", 128, {"a\x82", "b\x9F"}},
    {"empty file", "", 128, {}},
    {"one-byte buffer drops a character a call", "ab\r\nc", 1, {"", "", ""}},
    {"two-byte buffer drops a double-byte character", "\x82\xA0x\r\n", 2, {"", "x"}},
    {"two-byte buffer takes single bytes", "ab\r\n", 2, {"a", "b"}},
};

// The cap of 10 calls ends a reader that never reaches the end instead of hanging. The end test
// runs before each read because it turns 1 as soon as the last byte is consumed.
TEST_F(KitFiles, LineReaderSplitsAtCrLfAndLf) {
  for (const LineCase &c : kLineCases) {
    SCOPED_TRACE(c.name);
    int handle = OpenKitFile(file("lines", c.content).c_str(), 0);
    ASSERT_NE(handle, 0);
    std::vector<std::string> got;
    char buf[128];
    while (!IsKitFileAtEnd(handle) && got.size() < 10) {
      // Filling with 'Z' means a line left without its 0 runs on, and the length check below
      // catches it.
      memset(buf, 'Z', sizeof buf);
      ASSERT_EQ(ReadKitFileLine(buf, c.size, handle), 0);
      ASSERT_LT(strlen(buf), size_t(c.size));
      got.push_back(buf);
    }
    EXPECT_EQ(got, c.lines);
    // Once the end is reached, a further call gives -1 and still leaves an empty string in the
    // buffer.
    EXPECT_EQ(ReadKitFileLine(buf, c.size, handle), -1) << "nothing after the end";
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(CloseKitFile(handle), 0);
  }
}

// Bytes come back as 0 to 255, so 0xFF reads as 255 and a 0 byte as 0; only the end gives -1, and
// it keeps giving it.
TEST_F(KitFiles, ByteReaderGivesMinusOneAtTheEndAndAfter) {
  int handle = OpenKitFile(file("bytes", std::string("A\xFF\0", 3)).c_str(), 0);
  ASSERT_NE(handle, 0);
  const int want[] = {65, 255, 0, -1, -1, -1};
  for (int w : want) EXPECT_EQ(ReadKitFileByte(handle), w);
  EXPECT_EQ(IsKitFileAtEnd(handle), 1);
  CloseKitFile(handle);
}

// The end shows the moment the last byte is read, before any read has failed.
TEST_F(KitFiles, EndIsSeenBeforeAnyReadFails) {
  int handle = OpenKitFile(file("one", "x").c_str(), 0);
  EXPECT_EQ(IsKitFileAtEnd(handle), 0);
  EXPECT_EQ(ReadKitFileByte(handle), 'x');
  EXPECT_EQ(IsKitFileAtEnd(handle), 1);
  CloseKitFile(handle);
}

// A failed open gives handle 0 and logs one line naming the path and the system's reason; a null
// path is logged as "no path".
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

// Ends the test program with a message should a read block: a hang would otherwise wait out the suite.
class HangGuard {
 public:
  // The handler uses only write and _exit, which are fit for a signal handler; a capture-free
  // lambda converts to the function pointer signal needs.
  explicit HangGuard(unsigned seconds) {
    signal(SIGALRM, [](int) {
      const char text[] = "a file read blocked: the test program ends\n";
      (void)!write(2, text, sizeof text - 1);
      _exit(1);
    });
    alarm(seconds);
  }
  // alarm(0) disarms the timer, so a test that finishes in time is not ended later.
  ~HangGuard() { alarm(0); }
};

// 16 << 20 is 16777216, the figure the readers print in their refusals.
const off_t kDataFileBound = off_t(16) << 20;

int log_lines_naming(const std::vector<std::string> &log, const std::string &path) {
  int n = 0;
  for (const std::string &line : log) n += line.find(path) != std::string::npos;
  return n;
}

// A sparse file of the given size: cheap however large.
std::string sparse_file(const std::string &path, off_t size) {
  // ftruncate sets the length without writing data, so even a file over the bound costs no disk
  // space and every byte reads as 0.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, size), 0);
  close(fd);
  return path;
}

// A pipe or a link to /dev/zero could block or never end if opened and read, so the guard ends the
// program after 20 s. Each case must be refused by all three readers with exactly one new log line
// naming the reader, the path and the reason.
TEST_F(KitFiles, OnlyRegularFilesWithinTheirBoundAreOpenedByAnyReader) {
  HangGuard guard(20);
  ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", path("zero"));
  std::filesystem::create_directories(path("folder"));
  sparse_file(path("large"), kDataFileBound + 1);
  sparse_file(path("large.png"), (off_t(64) << 20) + 1);
  sparse_file(path("large.wav"), (off_t(128) << 20) + 1);
  struct Case {
    const char *name;
    std::string path;
    const char *reason;
  } cases[] = {
      {"a named pipe", path("pipe"), "not a regular file"},
      {"a link to /dev/zero", path("zero"), "not a regular file"},
      {"a directory", path("folder"), "is a directory"},
      {"a file over the bound", path("large"), "file too large (16777217 bytes, at most 16777216)"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const struct {
      const char *op;
      std::function<bool(const char *)> refused;
    } readers[] = {
        {"OpenKitFile", [](const char *p) { return OpenKitFile(p, 0) == 0; }},
        {"LoadImageFile", [](const char *p) { return LoadImageFile(p, 0) == -1; }},
        {"LoadSoundClip", [](const char *p) { return LoadSoundClip(p, 3, -1) == -1; }},
    };
    for (const auto &reader : readers) {
      SCOPED_TRACE(reader.op);
      std::string target = c.path;
      // The image and sound readers have larger bounds of their own (64 and 128 MiB), so for them
      // the oversize case uses a file one byte past each of those.
      if (target == path("large") && std::string(reader.op) != "OpenKitFile")
        target += std::string(reader.op) == "LoadImageFile" ? ".png" : ".wav";  // each reader's own bound
      const size_t before = kit_test_log().size();
      EXPECT_TRUE(reader.refused(target.c_str()));
      const std::vector<std::string> log(kit_test_log().begin() + before, kit_test_log().end());
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log_lines_naming(log, target), 1);
      EXPECT_NE(log[0].find(reader.op), std::string::npos) << log[0];
      const char *reason = target == c.path ? c.reason : "file too large";
      EXPECT_NE(log[0].find(reason), std::string::npos) << log[0];
    }
  }
  EXPECT_EQ(kit_test_live_handles(), 0);
}

// A file exactly at the bound opens without a log line. It has no line ends, so each 128-byte call
// takes 127 bytes: 16777216 = 127 × 132104 + 8, giving 132105 lines, the rounded-up quotient.
TEST_F(KitFiles, AFileAtTheBoundIsReadWhole) {
  const size_t log_before = kit_test_log().size();
  const int handle = OpenKitFile(sparse_file(path("full"), kDataFileBound).c_str(), 0);
  ASSERT_NE(handle, 0);
  char buf[128];
  int lines = 0;
  while (ReadKitFileLine(buf, sizeof buf, handle) == 0) lines++;
  EXPECT_EQ(lines, (kDataFileBound + 126) / 127);
  EXPECT_EQ(ReadKitFileByte(handle), -1);
  EXPECT_EQ(kit_test_log().size(), log_before) << kit_test_log().back();
  CloseKitFile(handle);
}

// Both handles are opened on a 5-byte file, which then grows to four times the bound. Emptying it
// first makes every byte a 0, so both readers must stop at exactly 16777216 bytes, as if the file
// ended there.
TEST_F(KitFiles, AFileGrowingPastTheBoundWhileOpenReadsAsEndedThere) {
  const std::string grows = file("grows", "head\n");
  const int by_bytes = OpenKitFile(grows.c_str(), 0), by_lines = OpenKitFile(grows.c_str(), 0);
  ASSERT_NE(by_bytes, 0);
  ASSERT_NE(by_lines, 0);
  sparse_file(grows, 0);
  sparse_file(grows, kDataFileBound * 4);  // zeros from the first byte
  // Reading 16 MiB one byte at a time is slow, so this guard allows 60 s.
  HangGuard guard(60);

  off_t bytes = 0;
  while (ReadKitFileByte(by_bytes) != -1) bytes++;
  EXPECT_EQ(bytes, kDataFileBound);
  EXPECT_EQ(IsKitFileAtEnd(by_bytes), 1);
  EXPECT_EQ(ReadKitFileByte(by_bytes), -1);

  char buf[128];
  off_t lines = 0;
  while (ReadKitFileLine(buf, sizeof buf, by_lines) == 0) lines++;
  EXPECT_EQ(lines, (kDataFileBound + 126) / 127);
  EXPECT_EQ(IsKitFileAtEnd(by_lines), 1);

  // One line naming the file (the second handle's is the same line, which the log counts).
  EXPECT_EQ(log_lines_naming(kit_test_log(), grows), 1);
  // The log's last line must report where the read stopped.
  EXPECT_NE(kit_test_log().back().find("read stops at 16777216 bytes"), std::string::npos) << kit_test_log().back();
  CloseKitFile(by_bytes);
  CloseKitFile(by_lines);
}

// Handle 0, -1 and a closed handle are all refused: reads give -1, the end test gives 1 so loops
// stop, and a second close gives -1.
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

// ShutDownKit closes any file still open, so none is left counted as live.
TEST_F(KitFiles, FilesLeftOpenAreClosedAtShutDown) {
  OpenKitFile(file("f", "abc").c_str(), 0);
  EXPECT_EQ(kit_test_live_handles(), 1);
  ShutDownKit();
  EXPECT_EQ(kit_test_live_handles(), 0);
}

}  // namespace
