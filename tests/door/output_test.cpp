// Colour-code output: the codes, the line count and the automatic pause, the clear and the spinner.
#include "door/output.h"

#include <gtest/gtest.h>

#include <string>

#include "door_io_fixture.h"

namespace dl {
namespace {

using OutputTest = DoorIoTest;

// A backtick and a code character set CurrentFore. The digits 1 to 9 give their own values, '0'
// gives 10, the shifted symbols !@#$% give 11 to 15, '*' gives 0 and '^' gives 31.
TEST_F(OutputTest, ColourCodesSetTheirColours) {
  struct Case {
    char code;
    uint8_t colour;
  };
  const Case cases[] = {
      {'*', 0},  {'1', 1},  {'2', 2},  {'3', 3},  {'4', 4},  {'5', 5},
      {'6', 6},  {'8', 8},  {'9', 9},  {'0', 10}, {'!', 11}, {'@', 12},
      {'#', 13}, {'$', 14}, {'%', 15}, {'^', 31}, {'b', 20}, {'y', 30},
  };
  for (const Case& c : cases) {
    Colours().CurrentFore = 7;
    Print(std::string("`") + c.code);
    EXPECT_EQ(Colours().CurrentFore, c.colour) << c.code;
  }
  // The colour bytes sent so far are discarded, so the check at the end sees only the second
  // Print.
  TakeSent();
  // Case counts: capital letters are no colour codes.
  Colours().CurrentFore = 7;
  Print("`B`Y`R`7");
  // The foreground is already 7, so `7 can show no change here. The capital letters neither change
  // the colour nor send a byte.
  EXPECT_EQ(Colours().CurrentFore, 7);
  EXPECT_EQ(TakeSent(), "");
}

TEST_F(OutputTest, WhatTheCallerAndTheLocalScreenShow) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},           {"plain", "plain"}, {"a``b", "ab"},  // two backticks show nothing
      {"`~x", "`x"},                                           // the code for a backtick
      {"abc`", "abc"},                                         // a backtick at the end is dropped
      {"`r8x`r y", "xy"},  // r with no background digit changes nothing
      {"`Cx`zy`?", "xy"},  // unknown codes show nothing; capital C is no clear
      {"ab`r", "ab"},      // an r at the very end
      {"`;q", "q"},
  };
  for (const Case& c : cases) {
    screen_.ClrScr();
    // A background of 1 is preset and must survive, so none of these codes touches the background;
    // `r followed by a non-digit leaves it unchanged.
    Colours().CurrentBack = 1;
    Print(c.text);
    EXPECT_EQ(TakeSent(), c.shown) << c.text;
    EXPECT_EQ(LocalRow(1), c.shown) << c.text;
    EXPECT_EQ(Colours().CurrentBack, 1) << c.text;
  }
}

TEST_F(OutputTest, BackgroundCodeAndColoursGoOutWhereTheyStand) {
  Colours().CurrentFore = 7;
  Colours().CurrentBack = 0;
  Print("a`r4b`$c");
  // `r4 sends ESC[41m. `$ sends bold yellow, which matches foreground 14.
  EXPECT_EQ(TakeSent(), "a\x1b[41mb\x1b[1;33mc");
  EXPECT_EQ(screen_.AttrAt(1, 1) & 0x70, 0x10);  // blue from the fixture
  // In the attribute byte, the high nibble is the background and the low nibble the foreground:
  // 0x47 is 4 on 7, and 0x4E is 4 on 14 after `$.
  EXPECT_EQ(screen_.AttrAt(2, 1), 0x47);
  EXPECT_EQ(screen_.AttrAt(3, 1), 0x4E);
}

TEST_F(OutputTest, LineEndsAreCountedAndReset) {
  PrintLn("");
  EXPECT_EQ(TakeSent(), "\r\n");
  EXPECT_EQ(DoorOutput().LinesSincePause, 2);
  Print("a`\\b");
  EXPECT_EQ(TakeSent(), "a\r\nb");
  EXPECT_EQ(DoorOutput().LinesSincePause, 3);
  // `; sets the count back to 1.
  Print("`;");
  EXPECT_EQ(DoorOutput().LinesSincePause, 1);
  // `c sends the clear and home, then two line ends, leaving the count at 3 and 'y' on local row
  // 3.
  Print("x`cy");
  EXPECT_EQ(TakeSent(), "x\x1b[2J\x1b[H\r\n\r\ny");
  EXPECT_EQ(DoorOutput().LinesSincePause, 3);
  EXPECT_EQ(LocalRow(1), "");
  EXPECT_EQ(LocalRow(3), "y");
}

TEST_F(OutputTest, PausesAfterAScreenfulWhenPagingIsOn) {
  DoorOutput().PagingOn = true;
  Colours().CurrentFore = 14;
  Colours().CurrentBack = 0;
  // Counting from 1, twenty-two lines bring the count to 23 without a prompt. The next line end
  // reaches 24 and shows MORE.
  for (int i = 0; i < 22; ++i) PrintLn("line");
  EXPECT_EQ(TakeSent().find("MORE"), std::string::npos);
  line_.Feed("x");
  PrintLn("line 23");
  const std::string sent = TakeSent();
  // The prompt is drawn in green, blue and cyan, eight backspaces return to its start, and the
  // caller's yellow is sent back afterwards.
  EXPECT_EQ(sent,
            "line 23\r\n\x1b[0;32m  \x1b[1;34m[\x1b[36mMORE\x1b[34m]\b\b\b\b\b\b\b\b"
            "\x1b[33m");
  // The key that answered the prompt is consumed.
  EXPECT_EQ(line_.pending_input(), 0u);
  EXPECT_EQ(Colours().CurrentFore, 14);
  // The local prompt is wiped; the cursor is back at its start.
  EXPECT_EQ(LocalRow(24), "");
  EXPECT_EQ(screen_.WhereX(), 1);
  EXPECT_EQ(DoorOutput().LinesSincePause, 1);
}

TEST_F(OutputTest, AKeyReadRestartsTheCountAndPagingOffNeverPauses) {
  DoorOutput().PagingOn = true;
  for (int i = 0; i < 20; ++i) PrintLn("");
  line_.Feed("k");
  // The key read by GetKey restarts the count, so 20 lines and then 22 more never reach the
  // prompt.
  GetKey();
  for (int i = 0; i < 22; ++i) PrintLn("");
  EXPECT_EQ(TakeSent().find("MORE"), std::string::npos);

  DoorOutput().PagingOn = false;
  for (int i = 0; i < 60; ++i) PrintLn("");
  EXPECT_EQ(TakeSent().find("MORE"), std::string::npos);
}

TEST_F(OutputTest, ClearScreenForEveryCallerAndLocally) {
  struct Case {
    bool local;
    uint8_t graphics;
    std::string sent;
  };
  // A remote caller gets the same clear sequence whatever its Graphics value, and a local session
  // sends nothing. In every case the local screen is cleared, the cursor is homed and the count is
  // reset to 1.
  const Case cases[] = {{false, 3, "\x1b[2J\x1b[H"}, {false, 0, "\x1b[2J\x1b[H"}, {true, 3, ""}};
  for (const Case& c : cases) {
    Session().Local = c.local;
    Session().Graphics = c.graphics;
    screen_.GotoXY(1, 1);
    Print("junk");
    TakeSent();
    DoorOutput().LinesSincePause = 9;
    ClearScreen();
    EXPECT_EQ(TakeSent(), c.sent);
    EXPECT_EQ(LocalRow(1), "");
    EXPECT_EQ(screen_.WhereX(), 1);
    EXPECT_EQ(screen_.WhereY(), 1);
    EXPECT_EQ(DoorOutput().LinesSincePause, 1);
  }
}

TEST_F(OutputTest, StatusRowIsLeftAlone) {
  screen_.SetWindow(pc::Window{1, 1, 80, 25});
  screen_.GotoXY(1, 25);
  screen_.WriteChar('S');
  // Row 25 lies outside the window set here, so ClearScreen must leave the 'S' written there.
  screen_.SetWindow(pc::Window{1, 1, 80, 24});
  Print("x");
  ClearScreen();
  EXPECT_EQ(screen_.CharAt(1, 25), 'S');
}

TEST_F(OutputTest, LocalSessionSendsNothingButShowsEverything) {
  Session().Local = true;
  // Locally the clear still runs: the clear adds two line ends and PrintLn adds its own, which
  // puts "there" on row 4.
  PrintLn("`%hello`c");
  Print("there");
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(LocalRow(4), "there");
}

TEST_F(OutputTest, WithoutEchoControlCharactersActOnTheWindow) {
  // With echo off, WriteRaw sends the bytes unchanged. Locally the backspace steps back, so 'c'
  // overwrites 'b', and the escape sequence is written out as characters.
  DoorOutput().EchoOn = false;
  WriteRaw("ab\bc\x1b[31m");
  EXPECT_EQ(TakeSent(), "ab\bc\x1b[31m");
  // The sequence is shown as it is, ESC included, not carried out.
  EXPECT_EQ(LocalRow(1), "ac\x1b[31m");
}

TEST_F(OutputTest, WaitCodesAndSpinner) {
  struct Case {
    std::string text;
    uint64_t at_least_ms;
    uint64_t at_most_ms;
  };
  // `w and `W take about 10 ms, `l and `L about 400 ms, and the spinner `s between 400 and 520 ms
  // of the fake clock.
  const Case cases[] = {
      {"`w", 10, 40}, {"`W", 10, 40}, {"`l", 400, 430}, {"`L", 400, 430}, {"`s", 400, 520}};
  for (const Case& c : cases) {
    const uint64_t start = clock_.MonotonicMs();
    Print(c.text);
    const uint64_t took = clock_.MonotonicMs() - start;
    EXPECT_GE(took, c.at_least_ms) << c.text;
    EXPECT_LE(took, c.at_most_ms) << c.text;
  }
  Colours().CurrentFore = 7;
  TakeSent();
  screen_.ClrScr();
  Print("`s");
  // The spinner sends bright white and then -, /, | and \, each followed by a backspace, and a
  // space and a backspace to erase the last one. It leaves CurrentFore at 15 and nothing on the
  // local row.
  EXPECT_EQ(TakeSent(), "\x1b[1;37m-\b/\b|\b\\\b \b");
  EXPECT_EQ(Colours().CurrentFore, 15);
  EXPECT_EQ(LocalRow(1), "");
}

}  // namespace
}  // namespace dl
