// Colour and cursor sequences for the caller, and the local attributes behind them.
#include "door/ansi_colour.h"

#include <gtest/gtest.h>

#include <string>

#include "door_io_fixture.h"

namespace dl {
namespace {

using AnsiColourTest = DoorIoTest;

// One SetColour or SetBackground call from a given current fore and back, with the exact bytes it
// must send.
struct ColourCase {
  uint8_t fore;
  uint8_t back;
  bool background_call;  // SetBackground instead of SetColour
  uint8_t value;
  std::string sent;
};

void CheckColourCases(const ColourCase* cases, size_t count, pc::FakeLine& line) {
  for (size_t i = 0; i < count; ++i) {
    const ColourCase& c = cases[i];
    Colours().CurrentFore = c.fore;
    Colours().CurrentBack = c.back;
    // Drops whatever earlier cases sent, so each case sees only its own bytes.
    line.Take();
    if (c.background_call) {
      SetBackground(c.value);
    } else {
      SetColour(c.value);
    }
    const std::string label = "fore " + std::to_string(c.fore) + " back " + std::to_string(c.back) +
                              (c.background_call ? " SetBackground " : " SetColour ") +
                              std::to_string(c.value);
    EXPECT_EQ(line.sent(), c.sent) << label;
    if (c.background_call) {
      EXPECT_EQ(Colours().CurrentBack, c.value) << label;
    } else {
      EXPECT_EQ(Colours().CurrentFore, c.value) << label;
    }
  }
}

TEST_F(AnsiColourTest, WorkedExamples) {
  // E.g. grey to white adds only bold; white to yellow keeps bold and sends 33; leaving bright for
  // cyan on red needs a reset, so red's 41 is sent again; 20 is 16 plus red 4, so blink with 31.
  const ColourCase cases[] = {
      {7, 0, false, 15, "\x1b[1;37m"}, {15, 0, false, 14, "\x1b[33m"},
      {15, 0, false, 7, "\x1b[0m"},    {15, 4, false, 3, "\x1b[0;36;41m"},
      {7, 0, false, 20, "\x1b[5;31m"}, {11, 0, false, 31, "\x1b[5;37m"},
      {7, 1, true, 0, "\x1b[0m"},      {14, 0, true, 4, "\x1b[41m"},
  };
  CheckColourCases(cases, std::size(cases), line_);
  TakeSent();
  MoveCursor(90, 30);
  // Column 90 and row 30 are held to 80 and 24, and the row comes first in the sequence.
  EXPECT_EQ(TakeSent(), "\x1b[24;80f");
}

// Every pair of ranges (plain, bright, blinking, bright blinking), on a red background so that
// the forms with a reset must carry it.
TEST_F(AnsiColourTest, ShortestFormForEveryPairOfRanges) {
  // Foregrounds 2, 10, 18 and 26 start one in each range, so every range goes to every other
  // range; leaving bright or blinking needs a reset, and the reset must resend background 41.
  const ColourCase cases[] = {
      {2, 4, false, 6, "\x1b[33m"},         {10, 4, false, 6, "\x1b[0;33;41m"},
      {18, 4, false, 6, "\x1b[0;33;41m"},   {26, 4, false, 6, "\x1b[0;33;41m"},
      {2, 4, false, 9, "\x1b[1;34m"},       {10, 4, false, 9, "\x1b[34m"},
      {18, 4, false, 9, "\x1b[0;1;34;41m"}, {26, 4, false, 9, "\x1b[0;1;34;41m"},
      {2, 4, false, 19, "\x1b[5;36m"},      {10, 4, false, 19, "\x1b[0;5;36;41m"},
      {18, 4, false, 19, "\x1b[36m"},       {26, 4, false, 19, "\x1b[0;5;36;41m"},
      {2, 4, false, 28, "\x1b[1;5;31m"},    {10, 4, false, 28, "\x1b[5;31m"},
      {18, 4, false, 28, "\x1b[1;31m"},     {26, 4, false, 28, "\x1b[31m"},
      {15, 4, false, 7, "\x1b[0;37;41m"},  // grey on a background is no plain reset
      {0, 0, true, 7, "\x1b[47m"},          {7, 3, true, 0, "\x1b[0m"},
      {15, 3, true, 0, "\x1b[40m"},
  };
  CheckColourCases(cases, std::size(cases), line_);
}

TEST_F(AnsiColourTest, CallsThatChangeNothing) {
  Colours().CurrentFore = 14;
  Colours().CurrentBack = 0;
  // The local colour differs from the caller's current one, yet a call equal to the current colour
  // must not restore it.
  SetLocalColour(3);  // a sysop screen changed the local colour meanwhile
  const uint8_t attr = screen_.TextAttr();
  SetColour(14);
  // 32 and 255 lie above the 32 foreground values and 8 is above the 8 backgrounds, so these calls
  // send and change nothing.
  SetColour(32);
  SetColour(255);
  SetBackground(0);
  SetBackground(8);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(screen_.TextAttr(), attr);
  EXPECT_EQ(Colours().CurrentFore, 14);
  EXPECT_EQ(Colours().CurrentBack, 0);

  Colours().ColourOutputOn = false;  // before start-up: not even the local screen changes
  SetColour(12);
  SetBackground(5);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(screen_.TextAttr(), attr);
  EXPECT_EQ(Colours().CurrentFore, 14);
  EXPECT_EQ(Colours().LocalFore, 3);
}

TEST_F(AnsiColourTest, PlainTextAndLocalSessionsChangeOnlyTheLocalScreen) {
  for (bool local : {false, true}) {
    Session().Graphics = local ? 3 : 1;
    Session().Local = local;
    Colours().CurrentFore = 7;
    Colours().CurrentBack = 1;
    screen_.SetTextAttr(0x17);
    SetColour(28);  // light red blinking
    SetBackground(2);
    EXPECT_EQ(TakeSent(), "") << "local " << local;
    // 28 is 16 plus 12, so the blink bit 0x80, green background 2 in the high nibble, and light
    // red 12.
    EXPECT_EQ(screen_.TextAttr(), 0x80 | 0x20 | 12) << "local " << local;
    EXPECT_EQ(Colours().CurrentFore, 28);
    EXPECT_EQ(Colours().CurrentBack, 2);
  }
}

TEST_F(AnsiColourTest, MonochromeScreenKeepsItsAttributeButRemembersTheColours) {
  Session().ColourOn = false;
  const uint8_t attr = screen_.TextAttr();
  SetColour(13);
  SetBackground(6);
  EXPECT_EQ(screen_.TextAttr(), attr);
  EXPECT_EQ(Colours().LocalFore, 13);
  EXPECT_EQ(Colours().LocalBack, 6);
  // 13 from grey is bright magenta, 1;35, and background 6 is 43.
  EXPECT_EQ(TakeSent(), "\x1b[1;35m\x1b[43m");  // the caller still gets colour
}

TEST_F(AnsiColourTest, MoveCursorClampsAndAlwaysSends) {
  struct Case {
    int16_t col, row;
    int local_col, local_row;
    std::string sent;
  };
  const Case cases[] = {
      {10, 5, 10, 5, "\x1b[5;10f"},
      {0, 0, 1, 1, "\x1b[1;1f"},
      {-3, 25, 1, 24, "\x1b[24;1f"},
      {81, 24, 80, 24, "\x1b[24;80f"},
  };
  // Graphics 0 still gets positions, unlike colours.
  Session().Graphics = 0;  // positions reach a plain-text caller too
  for (const Case& c : cases) {
    MoveCursor(c.col, c.row);
    EXPECT_EQ(TakeSent(), c.sent);
    EXPECT_EQ(screen_.WhereX(), c.local_col);
    EXPECT_EQ(screen_.WhereY(), c.local_row);
    // The line counter for the more prompt follows the clamped row.
    EXPECT_EQ(DoorOutput().LinesSincePause, c.local_row);
  }
  Session().Local = true;
  // A local session moves only the local cursor.
  MoveCursor(3, 4);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(screen_.WhereX(), 3);
}

}  // namespace
}  // namespace dl
