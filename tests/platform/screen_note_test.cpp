// The note the machine shows on the local screen while it waits for a caller.
#include "platform/screen_note.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/text_screen_memory.h"
#include "tests/support/screen_rows.h"

namespace pc {
namespace {

using testing_support::ScreenRow;

TEST(ScreenNote, ShowsOneLineAndPutsTheScreenBackExactly) {
  MemoryTextScreen screen;
  Machine machine;
  machine.screen = &screen;
  MachineScope scope(machine);
  screen.SetWindow(Window{1, 1, kScreenColumns, 24});
  screen.SetTextAttr(0x1E);
  // The cursor on the window's last row, so that the note scrolls the window.
  for (int row = 1; row <= 24; ++row) {
    for (char c : "row " + std::to_string(row)) screen.WriteChar(static_cast<uint8_t>(c));
    if (row < 24) {
      screen.WriteChar('\r');
      screen.WriteChar('\n');
    }
  }
  const std::vector<uint8_t> before(screen.Memory(), screen.Memory() + kScreenBytes);
  {
    const ScreenNote note("waiting for a caller on 127.0.0.1:2323");
    EXPECT_EQ(ScreenRow(screen, 23), "row 24waiting for a caller on 127.0.0.1:2323");
    EXPECT_EQ(ScreenRow(screen, 1), "row 2");
  }
  EXPECT_EQ(std::vector<uint8_t>(screen.Memory(), screen.Memory() + kScreenBytes), before);
  EXPECT_EQ(screen.WhereX(), 7);
  EXPECT_EQ(screen.WhereY(), 24);
  EXPECT_EQ(screen.TextAttr(), 0x1E);
}

}  // namespace
}  // namespace pc
