// The numbers of lines 17 to 21 of the host session file, read from texts of every shape.
#include "door/host_session_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace dl {
namespace {

// Makes a StartupTextFile source from a string. Each call copies up to count bytes from where the
// last call stopped, reports the number in done and returns 0. The offset is held in a shared_ptr,
// so every copy of the lambda shares one read position. For example, 5 bytes read with a count of
// 4 give done 4, then 1, then 0 at the end.
StartupTextFile::Source TextSource(std::string text) {
  auto offset = std::make_shared<size_t>(0);
  return [text = std::move(text), offset](char* buffer, uint16_t count, uint16_t& done) {
    done = static_cast<uint16_t>(std::min<size_t>(text.size() - *offset, count));
    std::copy_n(text.data() + *offset, done, buffer);
    *offset += done;
    return uint16_t{0};
  };
}

// Sixteen lines of the host game's own, then the given lines 17 onwards.
std::string SessionText(std::initializer_list<std::string> numbered) {
  std::string text;
  for (int i = 1; i <= 16; ++i) text += "HOST LINE " + std::to_string(i) + "\r\n";
  for (const std::string& line : numbered) text += line + "\r\n";
  return text;
}

// A fresh source is built for each call, so every read starts at the first byte of text.
HostSessionValues Read(const std::string& text) {
  StartupTextFile file(TextSource(text));
  return ReadHostSessionValues(file);
}

TEST(HostSessionValues, ReadsLines17To21) {
  const HostSessionValues v = Read(SessionText({"3", "2", "115200", "  45 minutes", "3", "22"}));
  EXPECT_EQ(v.failure, StartupTextFile::NumberResult::kRead);
  EXPECT_EQ(v.player_number, 3);
  EXPECT_EQ(v.com_port, 2);
  EXPECT_EQ(v.baud_rate, 115200);
  EXPECT_EQ(v.time_left, 45);
  EXPECT_EQ(v.graphics, 3);
}

// Values wider than their field keep only their low bits. player_number and time_left keep 16
// bits, while com_port and graphics keep 8. For example, 258 is 0x102, which gives port 2, and
// $1FF is read as hex 0x1FF, which gives graphics 0xFF.
TEST(HostSessionValues, ValuesTooLargeKeepTheirLowBits) {
  const HostSessionValues v = Read(SessionText({"70000", "258", "-1", "-40000", "$1FF"}));
  EXPECT_EQ(v.failure, StartupTextFile::NumberResult::kRead);
  EXPECT_EQ(v.player_number, static_cast<int16_t>(70000 & 0xFFFF));
  EXPECT_EQ(v.com_port, 2);
  EXPECT_EQ(v.baud_rate, -1);
  EXPECT_EQ(v.time_left, static_cast<int16_t>(-40000 & 0xFFFF));
  EXPECT_EQ(v.graphics, 0xFF);
}

// Eighteen lines give the first two values, and three lines give none. Both texts still report
// kRead, with every value missing from the file left at zero.
TEST(HostSessionValues, ShortFilesLeaveTheRestZero) {
  const HostSessionValues eighteen = Read(SessionText({"5", "1"}));
  EXPECT_EQ(eighteen.failure, StartupTextFile::NumberResult::kRead);
  EXPECT_EQ(eighteen.player_number, 5);
  EXPECT_EQ(eighteen.com_port, 1);
  EXPECT_EQ(eighteen.baud_rate, 0);
  EXPECT_EQ(eighteen.time_left, 0);
  EXPECT_EQ(eighteen.graphics, 0);

  const HostSessionValues three = Read("A\r\nB\r\nC\r\n");
  EXPECT_EQ(three.failure, StartupTextFile::NumberResult::kRead);
  EXPECT_EQ(three.player_number, 0);
  EXPECT_EQ(three.com_port, 0);
}

TEST(HostSessionValues, EmptyLineTakesTheNextLinesNumber) {
  const HostSessionValues v = Read(SessionText({"4", "", "1", "38400", "60", "2"}));
  EXPECT_EQ(v.com_port, 1);
  EXPECT_EQ(v.baud_rate, 38400);
  EXPECT_EQ(v.time_left, 60);
  EXPECT_EQ(v.graphics, 2);
}

TEST(HostSessionValues, BadNumberStopsAtItsLine) {
  const HostSessionValues v = Read(SessionText({"4", "0", "fast", "60", "2"}));
  EXPECT_EQ(v.failure, StartupTextFile::NumberResult::kBadNumber);
  EXPECT_EQ(v.failed_line, 19);
}

TEST(HostSessionValues, LongHostLinesAndNoFinalLineEnd) {
  std::string text;
  for (int i = 1; i <= 16; ++i) text += std::string(i == 5 ? 10000 : 3, 'z') + "\r\n";
  text += "1\r\n0\r\n2400\r\n10\r\n3";  // no line end after the last number
  const HostSessionValues v = Read(text);
  EXPECT_EQ(v.failure, StartupTextFile::NumberResult::kRead);
  EXPECT_EQ(v.player_number, 1);
  EXPECT_EQ(v.baud_rate, 2400);
  EXPECT_EQ(v.time_left, 10);
  EXPECT_EQ(v.graphics, 3);
}

}  // namespace
}  // namespace dl
