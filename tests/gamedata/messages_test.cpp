#include <gtest/gtest.h>

#include <string>

#include "gamedata/messages.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"

namespace {

std::string Row(pc::MemoryTextScreen& screen, int row, int width) {
  std::string text;
  for (int col = 0; col < width; ++col) {
    text += static_cast<char>(screen.Memory()[pc::CellOffset(col + 1, row + 1)]);
  }
  return text;
}

// Before the door routes them, both kinds of line go to the local screen, codes left out.
TEST(MessageLines, DefaultToTheLocalScreenWithoutCodes) {
  dl::SetMessageWriters(nullptr, nullptr);
  pc::MemoryTextScreen screen;
  pc::MachineScope scope(pc::Machine{.screen = &screen});
  dl::ShowLocalLine("TRADER.DAT not found!");
  dl::ShowCallerLine("`%Halting!");
  EXPECT_EQ(Row(screen, 0, 21), "TRADER.DAT not found!");
  EXPECT_EQ(Row(screen, 1, 9), "Halting! ");
  EXPECT_EQ(screen.WhereY(), 3);
}

}  // namespace
