// What a caller's terminal makes of the door's bytes: a real terminal emulator reads them, and its
// screen must match the local door window cell by cell, characters and colours.
#include <gtest/gtest.h>

#include <string>

#include "door/more_prompt.h"
#include "door_io_fixture.h"
#include "tests/support/terminal.h"

namespace dl {
namespace {

struct CallerCell {
  char ch = ' ';
  int fore = 7;  // PC colour number, 16 added when blinking
  int back = 0;
};

// A caller's terminal on a line that carries the door's bytes as they are.
CallerCell At(const testing_support::Terminal& caller, int col, int row) {
  const testing_support::Terminal::PcColours colours = caller.ColoursAt(col, row);
  return CallerCell{caller.Row(row)[static_cast<size_t>(col - 1)], colours.fore, colours.back};
}

using CallerScreenTest = DoorIoTest;

TEST_F(CallerScreenTest, CallerSeesWhatTheLocalScreenShows) {
  // Start-up's colours: grey on black after the first background change.
  SetBackground(0);
  ClearScreen();
  PrintLn("`%Welcome `@to `0the `r4`$office`r0`7.");
  PrintLn("`2Plain `3cyan `bblink`y bright `^white`5 back");
  MoveCursor(20, 6);
  Print("`r2`* black on green`r0`# `~quote`");
  MoveCursor(1, 8);
  Print("`9abc");
  line_.Feed("k");
  MorePrompt();
  Print("def");
  testing_support::Terminal caller{testing_support::kByteCaller};
  caller.Feed(TakeSent());

  struct Spot {
    int col, row;
    char ch;
    int fore, back;
  };
  const Spot spots[] = {
      {1, 1, 'W', 15, 0},  {9, 1, 't', 12, 0}, {12, 1, 't', 10, 0}, {16, 1, 'o', 14, 4},
      {22, 1, '.', 7, 0},  {1, 2, 'P', 2, 0},  {12, 2, 'b', 20, 0}, {18, 2, 'b', 30, 0},
      {25, 2, 'w', 31, 0}, {31, 2, 'b', 5, 0}, {21, 6, 'b', 0, 2},  {36, 6, '`', 13, 0},
      {1, 8, 'a', 9, 0},   {4, 8, 'd', 9, 0},  {5, 8, 'e', 9, 0},
  };
  for (const Spot& s : spots) {
    const CallerCell cell = At(caller, s.col, s.row);
    EXPECT_EQ(cell.ch, s.ch) << s.col << "," << s.row;
    EXPECT_EQ(cell.fore, s.fore) << s.col << "," << s.row;
    EXPECT_EQ(cell.back, s.back) << s.col << "," << s.row;
  }
  // Every cell the local window shows, the caller shows alike.
  for (int row = 1; row <= 24; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const uint8_t ch = screen_.CharAt(col, row);
      const uint8_t attr = screen_.AttrAt(col, row);
      const CallerCell cell = At(caller, col, row);
      EXPECT_EQ(cell.ch, ch == 0 ? ' ' : static_cast<char>(ch)) << col << "," << row;
      if (ch == ' ' || ch == 0) continue;
      const int fore = (attr & 0x0F) + ((attr & 0x80) != 0 ? 16 : 0);
      EXPECT_EQ(cell.fore, fore) << col << "," << row;
      EXPECT_EQ(cell.back, (attr >> 4) & 7) << col << "," << row;
    }
  }
}

}  // namespace
}  // namespace dl
