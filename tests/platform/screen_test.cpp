/*
 * Tests a text screen kept in memory as character and attribute byte pairs, 80 columns wide,
 * through its writing, cursor, window and clearing calls and the BIOS answers it gives for each
 * adapter. Write feeds each byte through WriteChar, so control bytes take the same path as glyphs.
 * GotoXY and WhereX/WhereY count from 1 inside the current window, while CharAt and AttrAt take
 * whole-screen positions.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/text_screen_memory.h"
#include "tests/support/screen_rows.h"

namespace pc {
namespace {

using testing_support::ScreenCells;

void Write(TextScreen& s, const std::string& text) {
  for (char c : text) s.WriteChar(static_cast<uint8_t>(c));
}

TEST(MemoryTextScreen, StartsBlankLightGreyWithCursorHome) {
  MemoryTextScreen s;
  // Column 80, row 25 is the last cell of the default screen.
  EXPECT_EQ(s.CharAt(80, 25), ' ');
  EXPECT_EQ(s.AttrAt(1, 1), 0x07);
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
  // Memory()[0] is the character byte of the top-left cell.
  EXPECT_EQ(s.Memory()[0], ' ');
}

TEST(MemoryTextScreen, WritesCharactersWithTheCurrentAttributeIntoMemory) {
  MemoryTextScreen s;
  s.GotoXY(3, 2);
  s.SetTextAttr(0x1E);
  Write(s, "Hi");
  // Offset 2*(row*80+col) from 0: row 1, column 2.
  EXPECT_EQ(s.Memory()[2 * (1 * 80 + 2)], 'H');
  EXPECT_EQ(s.Memory()[2 * (1 * 80 + 2) + 1], 0x1E);
  // CellOffset takes the same 1-based column and row as GotoXY.
  EXPECT_EQ(pc::CellOffset(3, 2), 2 * (1 * 80 + 2));
  EXPECT_EQ(s.CharAt(4, 2), 'i');
  // The cursor starts at column 3 and moves past both characters: 3 + 2 = 5.
  EXPECT_EQ(s.WhereX(), 5);
}

TEST(MemoryTextScreen, ControlCharactersActAsTheCrtUnitsDo) {
  MemoryTextScreen s;
  Write(s, "abc\b\bX");  // backspace moves back without erasing
  EXPECT_EQ(ScreenCells(s, 1, 1, 3), "aXc");
  Write(s, "\r");
  EXPECT_EQ(s.WhereX(), 1);
  Write(s, "\n");  // line feed goes down only
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 2);
  Write(s, "\b\b");  // stops at the left edge
  EXPECT_EQ(s.WhereX(), 1);
  // ESC is not interpreted; it lands in the cell as byte 0x1B.
  Write(s, "\x1b");  // other control bytes are glyphs
  EXPECT_EQ(s.CharAt(1, 2), 0x1B);
}

TEST(MemoryTextScreen, BellSoundsThroughTheSpeakerAndWritesNothing) {
  RecordingSpeaker speaker;
  Machine m;
  m.speaker = &speaker;
  // The screen reaches the speaker through the machine in scope: one tone and one stop, with the
  // cursor unmoved.
  MachineScope scope(m);
  MemoryTextScreen s;
  Write(s, "\a");
  EXPECT_EQ(speaker.tones().size(), 1u);
  EXPECT_EQ(speaker.stops(), 1);
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.CharAt(1, 1), ' ');
}

TEST(MemoryTextScreen, WrapsAtTheWindowEdgeAndScrollsOnlyInsideTheWindow) {
  MemoryTextScreen s;
  s.GotoXY(1, 25);
  Write(s, "status");
  s.GotoXY(1, 1);
  Write(s, "above");
  s.SetWindow(Window{11, 2, 15, 3});  // 5 columns, 2 rows
  EXPECT_EQ(s.WhereX(), 1);           // a new window homes the cursor
  EXPECT_EQ(s.WhereY(), 1);
  // The window is 5 by 2. "12345" fills its first row, then the cursor wraps and "678" starts the
  // second.
  Write(s, "12345678");  // wraps after five
  EXPECT_EQ(ScreenCells(s, 2, 11, 15), "12345");
  EXPECT_EQ(ScreenCells(s, 3, 11, 15), "678  ");
  // A line feed on the bottom row scrolls the window. Rows 1 and 25 and the cells at columns 10
  // and 16 lie outside the window and must stay as they were.
  Write(s, "\r\nxyz");  // at the bottom: the window scrolls
  EXPECT_EQ(ScreenCells(s, 2, 11, 15), "678  ");
  EXPECT_EQ(ScreenCells(s, 3, 11, 15), "xyz  ");
  EXPECT_EQ(ScreenCells(s, 1, 1, 5), "above");
  EXPECT_EQ(ScreenCells(s, 25, 1, 6), "status");
  EXPECT_EQ(s.CharAt(10, 2), ' ');
  EXPECT_EQ(s.CharAt(16, 3), ' ');
  // Writing the last cell of the window scrolls at once.
  s.GotoXY(5, 2);
  Write(s, "!");
  EXPECT_EQ(ScreenCells(s, 2, 11, 15), "xyz !");
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 2);
}

TEST(MemoryTextScreen, GotoXYIsRelativeAndIgnoresPositionsOutsideTheWindow) {
  MemoryTextScreen s;
  s.SetWindow(Window{1, 1, 80, 24});
  const struct {
    int x, y;
    bool moves;
  } cases[] = {{80, 24, true}, {1, 1, true},  {81, 1, false}, {1, 25, false},
               {0, 5, false},  {5, 0, false}, {-1, 3, false}};
  for (const auto& c : cases) {
    s.GotoXY(10, 10);
    s.GotoXY(c.x, c.y);
    EXPECT_EQ(s.WhereX(), c.moves ? c.x : 10) << c.x << "," << c.y;
    EXPECT_EQ(s.WhereY(), c.moves ? c.y : 10) << c.x << "," << c.y;
  }
  s.SetWindow(Window{5, 3, 20, 10});
  s.GotoXY(2, 2);
  Write(s, "Q");
  // Window-relative 2,2 in a window whose left is 5 and top is 3 is screen cell 6,4.
  EXPECT_EQ(s.CharAt(6, 4), 'Q');
}

TEST(MemoryTextScreen, ImpossibleWindowsAreIgnored) {
  MemoryTextScreen s;
  s.SetWindow(Window{1, 1, 80, 24});
  s.GotoXY(4, 4);
  const Window bad[] = {
      {0, 1, 80, 24}, {1, 1, 81, 24}, {1, 1, 80, 26}, {10, 1, 9, 24}, {1, 5, 80, 4}};
  for (const Window& w : bad) {
    s.SetWindow(w);
    EXPECT_EQ(s.GetWindow().bottom, 24);
    EXPECT_EQ(s.GetWindow().right, 80);
    EXPECT_EQ(s.WhereX(), 4);
  }
}

TEST(MemoryTextScreen, ClearsFillTheWindowWithTheCurrentAttribute) {
  MemoryTextScreen s;
  // Only the character bytes become '#', so attributes keep 0x07.
  for (int i = 0; i < kScreenBytes; i += 2) s.Memory()[i] = '#';
  s.SetWindow(Window{1, 1, 80, 24});
  s.SetTextAttr(0x17);
  s.GotoXY(40, 5);
  // ClrEol clears from the cursor to the window's right edge with the current attribute and does
  // not move the cursor.
  s.ClrEol();
  EXPECT_EQ(s.CharAt(39, 5), '#');
  EXPECT_EQ(s.CharAt(40, 5), ' ');
  EXPECT_EQ(s.AttrAt(80, 5), 0x17);
  EXPECT_EQ(s.CharAt(1, 6), '#');
  EXPECT_EQ(s.WhereX(), 40);
  // ClrScr clears only the window and homes the cursor, so row 25 keeps its '#' and 0x07.
  s.ClrScr();
  EXPECT_EQ(s.CharAt(1, 1), ' ');
  EXPECT_EQ(s.AttrAt(80, 24), 0x17);
  EXPECT_EQ(s.CharAt(1, 25), '#');  // the status row is outside
  EXPECT_EQ(s.AttrAt(1, 25), 0x07);
  EXPECT_EQ(s.WhereX(), 1);
  EXPECT_EQ(s.WhereY(), 1);
}

TEST(MemoryTextScreen, BiosAnswersFollowTheAdapter) {
  const struct {
    Adapter adapter;
    uint16_t segment;
    uint16_t ega_bx;  // answer to BX=0010h
    uint16_t equipment_mode;
    uint16_t font;
  } cases[] = {
      {Adapter::kVgaColour, 0xB800, 0x0003, 0x20, 16},
      {Adapter::kVgaMono, 0xB000, 0x0103, 0x30, 16},
      {Adapter::kCga, 0xB800, 0x0010, 0x20, 8},  // no EGA BIOS: BX unchanged
      {Adapter::kMda, 0xB000, 0x0010, 0x30, 14},
  };
  for (const auto& c : cases) {
    MemoryTextScreen s(c.adapter);
    EXPECT_EQ(s.Segment(), c.segment);
    EXPECT_EQ(s.EgaInfo(0x0010), c.ega_bx);
    // Bits 4 and 5 of the equipment word hold the initial video mode: 0x20 for colour and 0x30 for
    // mono.
    EXPECT_EQ(s.EquipmentList() & 0x30, c.equipment_mode);
    EXPECT_EQ(s.FontInfoHeight(), c.font);
  }
  EXPECT_EQ(AdapterFromName("MDA"), Adapter::kMda);
  EXPECT_EQ(AdapterFromName("vga-mono"), Adapter::kVgaMono);
  // A null name and an unknown one both fall back to VGA colour.
  EXPECT_EQ(AdapterFromName(nullptr), Adapter::kVgaColour);
  EXPECT_EQ(AdapterFromName("hercules"), Adapter::kVgaColour);
}

TEST(MemoryTextScreen, CursorShapeIsKept) {
  MemoryTextScreen s;
  s.SetCursorShape(0x20, 0x00);
  // The start line is packed into the high byte and the end line into the low byte: 14, 15 gives
  // 0x0E0F.
  EXPECT_EQ(s.CursorShape(), 0x2000);
  s.SetCursorShape(14, 15);
  EXPECT_EQ(s.CursorShape(), 0x0E0F);
}

}  // namespace
}  // namespace pc
