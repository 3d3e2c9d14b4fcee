/*
 * Checks the local screen helpers against an in-memory screen set up as each kind of display
 * adapter. The tests cover adapter detection, the segment of text memory, the font height, hiding
 * and showing the cursor, and saving and restoring the whole screen. OnAdapter makes its
 * MemoryTextScreen the machine's screen for as long as it lives. The save routines share one save
 * area, so a later save replaces an earlier one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "door/local_screen.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"

namespace dl {
namespace {

// screen is declared before scope, so it is built first. Make can then take its address while
// scope is being constructed.
struct OnAdapter {
  explicit OnAdapter(pc::Adapter adapter) : screen(adapter), scope(Make()) {}
  pc::Machine Make() {
    pc::Machine m;
    m.screen = &screen;
    return m;
  }
  pc::MemoryTextScreen screen;
  pc::MachineScope scope;
};

// Each case gives the adapter, whether an EGA BIOS answers, the kind reported, the text segment
// for that kind, the font height in scan lines and the cursor shape after ShowCursor. The shown
// cursor covers the font's last two scan lines. A 16-line font gives 0x0E0F, 14 lines give 0x0C0D
// and 8 lines give 0x0607. HideCursor sets 0x2000 on every adapter.
TEST(LocalScreen, AdapterKindSegmentAndFontFromTheBios) {
  const struct {
    pc::Adapter adapter;
    bool ega;
    int kind;
    uint16_t segment;
    uint16_t font;
    uint16_t shown_cursor;
  } cases[] = {
      {pc::Adapter::kVgaColour, true, kEgaColour, 0xB800, 16, 0x0E0F},
      {pc::Adapter::kVgaMono, true, kEgaMonochrome, 0xB000, 16, 0x0E0F},
      {pc::Adapter::kCga, false, kColourAdapter, 0xB800, 8, 0x0607},
      {pc::Adapter::kMda, false, kMonochromeAdapter, 0xB000, 14, 0x0C0D},
  };
  for (const auto& c : cases) {
    OnAdapter machine(c.adapter);
    EXPECT_EQ(EgaPresent(), c.ega);
    EXPECT_EQ(VideoAdapter(), c.kind);
    EXPECT_EQ(VideoSegment(VideoAdapter()), c.segment);
    EXPECT_EQ(FontHeight(), c.font);
    HideCursor();
    EXPECT_EQ(machine.screen.CursorShape(), 0x2000);
    ShowCursor();
    EXPECT_EQ(machine.screen.CursorShape(), c.shown_cursor);
  }
  // Kinds outside the four reported above, such as 4 or -1, give segment 0.
  EXPECT_EQ(VideoSegment(4), 0);
  EXPECT_EQ(VideoSegment(-1), 0);
}

// The status row is written while the window is full height. The window is then cut to 24 rows,
// yet the save must still hold all 25 rows and the cursor. After a clear of the full 25 rows, the
// restore must bring back every byte.
TEST(LocalScreen, SaveAndRestoreTheWholeScreenStatusRowIncluded) {
  OnAdapter machine(pc::Adapter::kCga);  // no EGA BIOS, colour: saved from B800h
  pc::MemoryTextScreen& s = machine.screen;
  s.GotoXY(1, 25);
  s.SetTextAttr(0x1F);
  for (char c : std::string("status")) s.WriteChar(static_cast<uint8_t>(c));
  s.SetWindow(pc::Window{1, 1, 80, 24});
  s.GotoXY(12, 7);
  uint8_t before[pc::kScreenBytes];
  std::memcpy(before, s.Memory(), sizeof before);

  SaveScreen();
  s.SetWindow(pc::Window{1, 1, 80, 25});
  s.SetTextAttr(0x40);
  s.ClrScr();
  s.SetWindow(pc::Window{1, 1, 80, 24});
  RestoreScreen();
  EXPECT_EQ(std::memcmp(before, s.Memory(), sizeof before), 0);
  EXPECT_EQ(s.WhereX(), 12);
  EXPECT_EQ(s.WhereY(), 7);
}

// The second save overwrites the first, so both restores bring back B, and the A is lost.
TEST(LocalScreen, OneSaveAreaTheInnerSaveReplacesTheOuter) {
  OnAdapter machine(pc::Adapter::kVgaColour);
  pc::MemoryTextScreen& s = machine.screen;
  s.WriteChar('A');
  SaveScreen();  // the chat
  s.GotoXY(1, 1);
  s.WriteChar('B');
  SaveScreen();  // help from inside the chat
  s.GotoXY(1, 1);
  s.WriteChar('C');
  RestoreScreen();
  EXPECT_EQ(s.CharAt(1, 1), 'B');
  RestoreScreen();  // the chat's own restore finds what help saved
  EXPECT_EQ(s.CharAt(1, 1), 'B');
}

// SaveScreenOf(7) stores only the cursor and leaves the save area as it was. RestoreScreenOf(7)
// then moves the cursor back but leaves the Z in place. The later RestoreScreen still finds the
// first save and brings back X.
TEST(LocalScreen, AKindWithoutTextMemoryOnlyMovesTheCursor) {
  OnAdapter machine(pc::Adapter::kVgaColour);
  pc::MemoryTextScreen& s = machine.screen;
  s.WriteChar('X');
  SaveScreen();
  s.GotoXY(1, 1);
  s.WriteChar('Y');
  s.GotoXY(30, 4);
  SaveScreenOf(7);  // copies nothing, remembers the cursor
  s.GotoXY(1, 1);
  s.WriteChar('Z');
  RestoreScreenOf(7);
  EXPECT_EQ(s.CharAt(1, 1), 'Z');
  EXPECT_EQ(s.WhereX(), 30);
  EXPECT_EQ(s.WhereY(), 4);
  RestoreScreen();  // the area still holds the first save
  EXPECT_EQ(s.CharAt(1, 1), 'X');
}

}  // namespace
}  // namespace dl
