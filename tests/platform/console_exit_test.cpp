// Where the cursor is left for the shell's prompt when a program gives the console back.
#include <gtest/gtest.h>

#include <string>

#include "platform/console_exit.h"
#include "platform/text_screen_memory.h"

namespace pc {
namespace {

// Row 25 lies outside this window, so text there is never taken for words.
constexpr Window kDoorWindow{1, 1, kScreenColumns, kScreenRows - 1};  // the status row below

struct ExitCase {
  const char* note;
  Window window;
  int words_row;  // the row that gets a word, 0 for none
  int cursor_col;
  int cursor_row;
  int expected;
};

// "Goodbye" is written from column 5 of words_row. The result is the row after the words, or the
// cursor's row if that is lower; a cursor past column 1 counts as the next row. For example, words
// on row 7 with the cursor at row 1 give 8.
const ExitCase kExitCases[] = {
    {"words then a line end: the prompt on the cursor's row", kDoorWindow, 3, 1, 4, 4},
    {"the cursor after a word on its row: the next row", kDoorWindow, 3, 9, 3, 4},
    {"the cursor sent to the top: still below the words", kDoorWindow, 7, 1, 1, 8},
    {"an empty screen: the cursor's row", kDoorWindow, 0, 1, 1, 1},
    {"the status row is no word of the window", kDoorWindow, 25, 1, 2, 2},
    {"words on the window's last row: the row below it", kDoorWindow, 24, 1, 24, 25},
    {"a whole-screen window written to its end: below the screen", Window{}, 25, 1, 25, 26},
};

TEST(ConsoleExit, ThePromptGoesJustBelowTheLastWordsOrTheCursor) {
  for (const ExitCase& c : kExitCases) {
    MemoryTextScreen screen;
    screen.SetWindow(Window{});
    if (c.words_row != 0) {
      screen.GotoXY(5, c.words_row);
      for (char ch : std::string("Goodbye")) screen.WriteChar(static_cast<uint8_t>(ch));
    }
    EXPECT_EQ(ExitRow(screen.Memory(), c.window, c.cursor_col, c.cursor_row), c.expected) << c.note;
  }
}

// A cleared screen holds blanks with a colour attribute, and these must not count as words.
TEST(ConsoleExit, ColouredBlanksAreNoWords) {
  MemoryTextScreen screen;
  screen.SetTextAttr(0x17);  // the door's grey on blue
  screen.ClrScr();
  EXPECT_EQ(ExitRow(screen.Memory(), kDoorWindow, 1, 1), 1);
}

// Row 26 lies below the screen. With false, the cursor goes to row 25 and a line end scrolls
// before clearing. With true, row 25 is only erased (ESC[2K).
TEST(ConsoleExit, PlacementClearsBelowOrLetsTheStatusRowMakeWay) {
  EXPECT_EQ(ExitPlacement(4, false), "\x1b[4;1H\x1b[J");
  EXPECT_EQ(ExitPlacement(4, true), "\x1b[4;1H\x1b[J");
  EXPECT_EQ(ExitPlacement(26, false), "\x1b[25;1H\r\n\x1b[J");
  EXPECT_EQ(ExitPlacement(26, true), "\x1b[25;1H\x1b[2K");
}

}  // namespace
}  // namespace pc
