// The start-up files' line and number reads: Pascal-style integer text, line ends of every
// kind, long lines and junk, and read errors.
#include "door/session_start_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace dl {
namespace {

// Serves the text in pieces of `piece` bytes, then answers `error` once the text is used up
// (0: simply the end).
StartupTextFile::Source TextSource(std::string text, uint16_t piece = 128, uint16_t error = 0) {
  // The offset sits behind a shared_ptr, so every copy of the returned function moves through the
  // same position in the text.
  auto offset = std::make_shared<size_t>(0);
  return [text = std::move(text), offset, piece, error](char* buffer, uint16_t count,
                                                        uint16_t& done) -> uint16_t {
    const size_t left = text.size() - *offset;
    // Each call gives the smallest of what is left, what was asked for and piece; with 5 bytes
    // left, count 128 and piece 3, done is 3.
    done = static_cast<uint16_t>(std::min<size_t>({left, count, piece}));
    // The error comes back only after the text is used up, and then on every later call. With
    // error 0, running out simply gives done 0.
    if (done == 0 && error != 0) return error;
    std::copy_n(text.data() + *offset, done, buffer);
    *offset += done;
    return 0;
  };
}

// Reads lines until Eof and expects every read to succeed; an empty text gives no lines at all,
// because Eof already holds at the start.
std::vector<std::string> AllLines(std::string text, uint16_t piece = 128) {
  StartupTextFile file(TextSource(std::move(text), piece));
  std::vector<std::string> lines;
  std::string line;
  while (!file.Eof()) {
    EXPECT_TRUE(file.ReadLine(line));
    lines.push_back(line);
  }
  return lines;
}

// The whole text must be one integer, with an optional sign and $ marking hexadecimal. On failure
// the value is set to 0, which is why it starts at 99 in the loop below.
TEST(IntegerTextValue, ReadsTheUsualIntegerText) {
  struct Case {
    std::string_view text;
    bool ok;
    int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"19200", true, 19200},
      {"-45", true, -45},
      {"+7", true, 7},
      {"  12", true, 12},  // leading blanks are passed over
      {"$2E8", true, 0x2E8},
      {"$2e8", true, 0x2E8},
      {"-$10", true, -16},
      {"$FFFFFFFF", true, -1},  // hexadecimal wraps into the sign bit
      {"$000000000001", true, 1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"0000000000000000000042", true, 42},
      {"", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"0x2E8", false, 0},
      {"12 ", false, 0},  // nothing may follow the digits
      {"1-2", false, 0},
      {"abc", false, 0},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"99999999999999999999999", false, 0},
      {"$100000000", false, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 99;
    EXPECT_EQ(IntegerTextValue(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
}

TEST(StartupTextFile, LineEndsOfEveryKind) {
  EXPECT_EQ(AllLines("A\r\nB\rC\nD"), (std::vector<std::string>{"A", "B", "C", "D"}));
  // A line end at the very end of the text adds no empty line, while the blank line between A and
  // B is kept.
  EXPECT_EQ(AllLines("A\r\n\r\nB\r\n"), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(AllLines(""), std::vector<std::string>{});
}

TEST(StartupTextFile, CtrlZEndsTheFile) {
  // Ctrl-Z ends reading at once, even in the middle of a line: B is kept and everything after the
  // Ctrl-Z is dropped.
  EXPECT_EQ(AllLines("A\r\nB\x1A\r\nC\r\n"), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(AllLines("A\r\n\x1A"), std::vector<std::string>{"A"});
}

TEST(StartupTextFile, LongLinesAreCutAt255AndTheRestPassedOver) {
  const std::string long_line(1000, 'x');
  // Pieces of 1, 7 and 128 bytes split the long line at different places. The result must stay the
  // same: 255 characters kept, and the rest skipped up to the line end.
  for (uint16_t piece : {1, 7, 128}) {
    const std::vector<std::string> lines = AllLines(long_line + "\r\nNEXT\r\n", piece);
    ASSERT_EQ(lines.size(), 2u) << piece;
    EXPECT_EQ(lines[0], std::string(255, 'x'));
    EXPECT_EQ(lines[1], "NEXT");
  }
}

TEST(StartupTextFile, BinaryJunkIsReadAsCharacters) {
  std::string junk;
  // Every byte value except CR, LF and Ctrl-Z makes 253 characters, fewer than 255. So the single
  // line comes back whole, and substr(0, 255) is the entire string.
  for (int c = 0; c < 256; ++c) {
    if (c != '\r' && c != '\n' && c != 0x1A) junk.push_back(static_cast<char>(c));
  }
  const std::vector<std::string> lines = AllLines(junk);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], junk.substr(0, 255));
}

TEST(StartupTextFile, ReadErrorIsReported) {
  // The source serves "AB" and then answers error 5 on every later read.
  StartupTextFile file(TextSource("AB", 128, 5));
  std::string line;
  EXPECT_FALSE(file.ReadLine(line));  // the error came while the line was still open
  EXPECT_TRUE(file.Eof());
  EXPECT_EQ(file.LastError(), 5);
  int32_t value = 0;
  // Once the error has been recorded, a number read reports kReadError rather than end of file.
  EXPECT_EQ(file.ReadLineInteger(value), StartupTextFile::NumberResult::kReadError);
}

// ReadLineInteger skips blank lines and reads the first word of the next line as an integer, then
// consumes that whole line. Three-byte pieces split both numbers and line ends across separate
// reads.
TEST(StartupTextFile, LineIntegers) {
  using R = StartupTextFile::NumberResult;
  struct Case {
    std::string_view text;
    R result;
    int32_t value;
    std::string_view next_line;  // what the following ReadLine gives
  };
  const Case cases[] = {
      {"45\r\nNEXT", R::kRead, 45, "NEXT"},
      {"  45 minutes\r\nNEXT", R::kRead, 45, "NEXT"},  // blanks before, words after
      {"\t-3\tx\r\nNEXT", R::kRead, -3, "NEXT"},
      {"\r\n\r\n  7\r\nNEXT", R::kRead, 7, "NEXT"},  // empty lines are passed over
      {"115200", R::kRead, 115200, ""},
      {"", R::kEndOfFile, 0, ""},
      {"   \r\n  \r\n", R::kEndOfFile, 0, ""},
      {"\x1A 5\r\n", R::kEndOfFile, 0, ""},
      {"abc\r\n", R::kBadNumber, 0, ""},
      {"12abc\r\n", R::kBadNumber, 0, ""},
      {"99999999999\r\n", R::kBadNumber, 0, ""},
  };
  for (const Case& c : cases) {
    StartupTextFile file(TextSource(std::string(c.text), 3));
    int32_t value = 99;
    EXPECT_EQ(file.ReadLineInteger(value), c.result) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    // Only a successful read is followed by a ReadLine, which shows that exactly the number's line
    // was consumed.
    if (c.result == R::kRead) {
      std::string line;
      file.ReadLine(line);
      EXPECT_EQ(line, c.next_line) << c.text;
    }
  }
}

// A word far longer than the 255-character line cut is still reported as kBadNumber with the value
// 0; its first 255 digits are not read as a number.
TEST(StartupTextFile, OverlongNumberWordIsBadNotRead) {
  StartupTextFile file(TextSource(std::string(5000, '7') + "\r\n"));
  int32_t value = 99;
  EXPECT_EQ(file.ReadLineInteger(value), StartupTextFile::NumberResult::kBadNumber);
  EXPECT_EQ(value, 0);
}

}  // namespace
}  // namespace dl
