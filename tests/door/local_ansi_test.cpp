/*
 * Checks the local ANSI writer that draws door output on the text screen. The tests cover
 * attribute sequences and backtick screen codes that set the PC attribute, cursor moves, saving
 * and restoring the cursor, clears, tabs, and malformed or random input. Each test runs on an
 * in-memory screen whose row 25 is filled with '=' and kept outside the window of rows 1 to 24, so
 * any write that lands there shows up in StatusRowIntact. AnsiWrite keeps its parsing state in the
 * AnsiState passed to it. EchoWrite keeps its own state between calls until ResetEcho clears it.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "door/local_ansi.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"
#include "tests/support/screen_rows.h"

namespace dl {
namespace {

// The IGM's layout: door window rows 1-24 over a status row the writers must never touch.
class LocalAnsiTest : public ::testing::Test {
 protected:
  LocalAnsiTest() : scope_(pc::Machine{.screen = &screen_}) {
    // Row 25 is written straight into memory before the window is narrowed and cleared, so the
    // marks sit where the window's clear cannot reach them.
    for (int col = 1; col <= 80; ++col) screen_.Memory()[pc::CellOffset(col, 25)] = '=';
    screen_.SetWindow(pc::Window{1, 1, 80, 24});
    screen_.ClrScr();
    screen_.SetTextAttr(0x07);
    // Clears the echo writer's carried state, so a sequence left open by an earlier test does not
    // run into this one.
    ResetEcho();
  }
  std::string Row(int row, int from, int to) const {
    return testing_support::ScreenCells(screen_, row, from, to);
  }
  bool StatusRowIntact() const { return Row(25, 1, 80) == std::string(80, '='); }

  pc::MemoryTextScreen screen_;
  pc::MachineScope scope_;
  AnsiState state_;  // a fresh writer: colour index 0, nothing saved
};

// Each case gives a note, the text, whether backtick codes are on, and the attribute before and
// after. The attribute byte holds blink in bit 7, the background in bits 4 to 6 and the foreground
// in the low four bits. For example, "5;31" gives 0x80 for blink plus 0x04 for red, which is 0x84.
// A bare "\x1b[m" brightens rather than resets. "341" is read as 34 then 1, so blue turns bold,
// and the later 32 stays bright at 0x0A.
TEST_F(LocalAnsiTest, AttributeSequencesSetThePcAttribute) {
  const struct {
    const char* note;
    std::string text;
    bool screen_codes;
    uint8_t start;
    uint8_t attr;
  } cases[] = {
      {"bold yellow on black", "\x1b[0;1;33m", false, 0x17, 0x0E},
      {"bold stays for the next colour", "\x1b[0;1;33m\x1b[32m", false, 0x07, 0x0A},
      {"no parameters brighten: dark grey at first", "\x1b[m", false, 0x07, 0x08},
      {"bold alone brightens", "\x1b[1m", false, 0x07, 0x08},
      {"bold alone brightens the last colour", "\x1b[34m\x1b[1m", false, 0x07, 0x09},
      {"red blinking", "\x1b[5;31m", false, 0x07, 0x84},
      {"reset gives light grey on black", "\x1b[5;31m\x1b[0m", false, 0x07, 0x07},
      {"J without parameters only brightens", "\x1b[34m\x1b[J", false, 0x07, 0x09},
      {"background alone", "\x1b[44m", false, 0x07, 0x17},
      {"reset with a background: light grey on it", "\x1b[32m\x1b[0;44m", false, 0x07, 0x17},
      {"reset with a foreground: black background", "\x1b[41m\x1b[0;32m", false, 0x07, 0x02},
      {"reset then blink: light grey blinking", "\x1b[33m\x1b[0;5m", false, 0x07, 0x87},
      {"three digits are two parameters (34, 1)", "\x1b[341m\x1b[32m", false, 0x07, 0x0A},
      {"only unknown parameters: brightens like none", "\x1b[34m\x1b[7;22m", false, 0x07, 0x09},
      {"code @ light red", "`@", true, 0x07, 0x0C},
      {"code r8 black background", "`r8", true, 0x17, 0x07},
      {"code r4 then white", "`r4`%", true, 0x07, 0x4F},
      {"code b red blinking", "`b", true, 0x17, 0x94},
      {"code * black, code 0 light green", "`*`0", true, 0x07, 0x0A},
      {"digit codes", "`5", true, 0x87, 0x05},
      {"r with a non-digit eats both", "`rxA", true, 0x07, 0x07},
      {"codes the local writer ignores", "`^`y`w", true, 0x07, 0x07},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh state, so bold and the colour index set in one case do not
    // carry into the next.
    state_ = AnsiState();
    screen_.SetTextAttr(c.start);
    AnsiWrite(state_, c.text, c.screen_codes);
    EXPECT_EQ(screen_.TextAttr(), c.attr) << c.note;
  }
  EXPECT_TRUE(StatusRowIntact());
}

// Every case starts at column 10, row 10. A move that would leave the 80 by 24 window is refused
// as a whole, and the cursor stays where it is. For example, 12 left would reach column -2, so
// nothing moves, while 9 left reaches column 1. A missing row in "\x1b[;5H" counts as row 1, but
// an explicit 0;0 is refused.
TEST_F(LocalAnsiTest, CursorSequencesMoveInsideTheWindowOrNotAtAll) {
  const struct {
    std::string text;
    int x, y;  // from (10, 10)
  } cases[] = {
      {"\x1b[10;20H", 20, 10}, {"\x1b[H", 1, 1},      {"\x1b[7f", 1, 7},
      {"\x1b[;5H", 5, 1},      {"\x1b[0;0H", 10, 10}, {"\x1b[99;99H", 10, 10},
      {"\x1b[3A", 10, 7},      {"\x1b[B", 10, 11},    {"\x1b[12D", 10, 10},
      {"\x1b[9D", 1, 10},      {"\x1b[14B", 10, 24},  {"\x1b[15B", 10, 10},  // row 25 is not ours
      {"\x1b[70C", 80, 10},    {"\x1b[71C", 10, 10},
  };
  for (const auto& c : cases) {
    screen_.GotoXY(10, 10);
    AnsiWrite(state_, c.text, false);
    EXPECT_EQ(screen_.WhereX(), c.x) << c.text.substr(1);
    EXPECT_EQ(screen_.WhereY(), c.y) << c.text.substr(1);
  }
  // From column 78, five right would reach column 83, so the cursor does not move.
  screen_.GotoXY(78, 3);
  AnsiWrite(state_, "\x1b[5C", false);
  EXPECT_EQ(screen_.WhereX(), 78);
}

TEST_F(LocalAnsiTest, SaveAndRestoreTheCursor) {
  AnsiWrite(state_, "\x1b[u", false);  // nothing saved yet: (0, 0) is refused
  EXPECT_EQ(screen_.WhereX(), 1);
  screen_.GotoXY(33, 12);
  // "xx" is written at the top left between the save and the restore, and the restore still
  // returns the cursor to column 33, row 12.
  AnsiWrite(state_, "\x1b[s\x1b[1;1Hxx\x1b[u", false);
  EXPECT_EQ(screen_.WhereX(), 33);
  EXPECT_EQ(screen_.WhereY(), 12);
}

// "\x1b[K" clears from the cursor to the end of its row only, so row 1 keeps "line" in columns 1
// to 4. "\x1b[2J" clears the window with the current attribute and homes the cursor. The blue
// background set just before it shows as 0x17 in the bottom right cell.
TEST_F(LocalAnsiTest, ClearsActOnTheWindowOnly) {
  AnsiWrite(state_, "line one\r\nline two", false);
  screen_.GotoXY(5, 1);
  AnsiWrite(state_, "\x1b[K", false);
  EXPECT_EQ(Row(1, 1, 8), "line    ");
  EXPECT_EQ(Row(2, 1, 8), "line two");
  AnsiWrite(state_, "\x1b[44m\x1b[2J", false);
  EXPECT_EQ(Row(2, 1, 8), "        ");
  EXPECT_EQ(screen_.AttrAt(80, 24), 0x17);
  EXPECT_EQ(screen_.WhereX(), 1);
  EXPECT_EQ(screen_.WhereY(), 1);
  AnsiWrite(state_, "abc\x0c", false);  // form feed
  EXPECT_EQ(Row(1, 1, 3), "   ");
  // With codes on, "`c" clears the window and then ends two lines, which leaves the cursor at
  // column 1, row 3.
  AnsiWrite(state_, "abc`c", true);  // clear and two line ends
  EXPECT_EQ(Row(1, 1, 3), "   ");
  EXPECT_EQ(screen_.WhereX(), 1);
  EXPECT_EQ(screen_.WhereY(), 3);
  EXPECT_TRUE(StatusRowIntact());
}

// EchoWrite gets one byte per call and still carries out "\x1b[31m", which gives red 0x04.
// ScreenWrite drops a half-read sequence at the end of each call, so "2mB" shows as text and the
// attribute stays red.
TEST_F(LocalAnsiTest, EchoKeepsASequenceAcrossCallsScreenWriteDoesNot) {
  for (char c : std::string("\x1b[31m")) EchoWrite(std::string(1, c));
  EXPECT_EQ(screen_.TextAttr(), 0x04);
  EchoWrite("A");
  EXPECT_EQ(Row(1, 1, 1), "A");

  screen_.GotoXY(1, 2);
  ScreenWrite("\x1b[3");
  ScreenWrite("2mB");  // a new call starts outside any sequence
  EXPECT_EQ(Row(2, 1, 3), "2mB");
  EXPECT_EQ(screen_.TextAttr(), 0x04);

  // ResetEcho drops the half-read sequence, so "2mC" shows as text in columns 4 to 6, just after
  // "2mB".
  EchoWrite("\x1b[3");
  ResetEcho();
  EchoWrite("2mC");
  EXPECT_EQ(Row(2, 4, 6), "2mC");
}

TEST_F(LocalAnsiTest, MalformedSequencesNeverFail) {
  AnsiWrite(state_, "a\x1bxb", false);  // ESC shows, x is lost
  EXPECT_EQ(Row(1, 1, 3), std::string("a\x1b"
                                      "b"));
  screen_.GotoXY(1, 2);
  AnsiWrite(state_, "\x1b[3\r1mZ", false);  // the carriage return ends it, unwritten
  EXPECT_EQ(Row(2, 1, 3), "1mZ");
  EXPECT_EQ(screen_.TextAttr(), 0x07);
  screen_.GotoXY(1, 3);
  AnsiWrite(state_, "\x1b[1m\x1bq", false);  // an abandoned sequence also ends bold
  EXPECT_FALSE(state_.screen.bold());
  // A sequence longer than the collected text can hold: its end is lost, nothing is carried out.
  screen_.GotoXY(1, 4);
  const uint8_t before = screen_.TextAttr();
  // The 300 digits overrun the collected text. The attribute is left as it was, and the Z after
  // the sequence is still written at column 1.
  AnsiWrite(state_, "\x1b[" + std::string(300, '4') + "mZ", false);
  EXPECT_EQ(screen_.TextAttr(), before);
  EXPECT_EQ(Row(4, 1, 1), "Z");
}

// A tab moves to the next multiple of 8. From column 1 the tab stops at column 8, where x is
// written. From column 9 the next tab stops at column 16.
TEST_F(LocalAnsiTest, TabsAndBackticks) {
  AnsiWrite(state_, "\tx", false);
  EXPECT_EQ(screen_.WhereX(), 9);  // blanks up to column 8, x at 8
  EXPECT_EQ(Row(1, 8, 8), "x");
  AnsiWrite(state_, "\t", false);
  EXPECT_EQ(screen_.WhereX(), 16);
  screen_.GotoXY(1, 2);
  AnsiWrite(state_, "ab`", true);  // a backtick at the end does nothing
  // The backtick at the end of the earlier call is dropped, so "c" continues the row. "`\" ends
  // the line, which puts d on row 3.
  AnsiWrite(state_, "c`\\d", true);
  EXPECT_EQ(Row(2, 1, 3), "abc");
  EXPECT_EQ(Row(3, 1, 1), "d");
  screen_.GotoXY(1, 5);
  EchoWrite("`@");  // the echo shows backticks as they are
  EXPECT_EQ(Row(5, 1, 2), "`@");
  // A window narrower than a tab stop: the tab ends all the same.
  screen_.SetWindow(pc::Window{1, 1, 5, 3});
  AnsiWrite(state_, "\t\t", false);
  EXPECT_LE(screen_.WhereX(), 5);
}

// There are 200 rounds of 200 bytes each. About a quarter of the bytes are any value, and the rest
// come from the characters sequences are made of. Backtick codes are on in every other round. The
// fixed seed makes every run see the same bytes. After each round the cursor must be inside the
// window and the colour index at most 7.
TEST_F(LocalAnsiTest, AnyBytesStayInsideTheScreenAndWindow) {
  std::mt19937 random(12345);
  const std::string alphabet = "\x1b[;0123456789ABCDHJKfkmsu\r\n\b\t\x0c`r@c!x ";
  for (int round = 0; round < 200; ++round) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
      text += (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                  : alphabet[random() % alphabet.size()];
    }
    AnsiWrite(state_, text, round % 2 == 0);
    EchoWrite(text);
    ASSERT_GE(screen_.WhereX(), 1);
    ASSERT_LE(screen_.WhereX(), 80);
    ASSERT_GE(screen_.WhereY(), 1);
    ASSERT_LE(screen_.WhereY(), 24);
    ASSERT_LE(state_.screen.colour_index(), 7);
  }
  EXPECT_TRUE(StatusRowIntact());
}

}  // namespace
}  // namespace dl
