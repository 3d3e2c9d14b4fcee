/*
 * Drives the emulated VGA of a fresh ScrollerMachine in each test, through its ports and its peek
 * and poke helpers. The DAC tests follow the index, the three-component entries and the read or
 * write state; the retrace tests move the fake clock either directly or through the polls that
 * status reads make. The mode tests check cleared memory and loaded palettes. The last two check
 * the font pointer and a key check that finds the machine's keyboard without being handed it.
 */
#include <gtest/gtest.h>

#include <array>

#include "platform/text_screen.h"
#include "platform/vga/vga.h"
#include "tests/scroller/scroller_machine.h"

namespace dl {
namespace {

using pc::DacColour;
namespace port = pc::vga_port;

TEST(VgaDac, WriteIndexTakesThreeComponentsPerEntryAndMovesOn) {
  ScrollerMachine pc;
  pc.vga.Out(port::kDacWriteIndex, 254);
  // Nine bytes fill three entries: 254 and 255 take three each, then the index wraps to 0. Only
  // the low six bits are kept, so 0xFF becomes 63, and the index is left at 1.
  const uint8_t values[] = {1, 2, 3, 4, 5, 6, 7, 8, 0xFF};  // 254, 255, then 0 after the wrap
  for (uint8_t v : values) pc.vga.Out(port::kDacData, v);
  EXPECT_EQ(pc.vga.PeekDac(254), (DacColour{1, 2, 3}));
  EXPECT_EQ(pc.vga.PeekDac(255), (DacColour{4, 5, 6}));
  EXPECT_EQ(pc.vga.PeekDac(0), (DacColour{7, 8, 63}));  // six bits are kept
  EXPECT_EQ(pc.vga.In(port::kDacWriteIndex), 1);
}

// After two components entry 9 is still as it was; the third component commits all three at once.
TEST(VgaDac, EntryChangesOnlyOnceItsBlueArrives) {
  ScrollerMachine pc;
  const DacColour before = pc.vga.PeekDac(9);
  pc.vga.Out(port::kDacWriteIndex, 9);
  pc.vga.Out(port::kDacData, 0);
  pc.vga.Out(port::kDacData, 0);
  EXPECT_EQ(pc.vga.PeekDac(9), before);
  pc.vga.Out(port::kDacData, 0);
  EXPECT_EQ(pc.vga.PeekDac(9), (DacColour{0, 0, 0}));
}

// Setting the read index switches the reported state to reading, and each data read steps through
// red, green and blue and then on to entry 21. Setting the write index switches the state back.
TEST(VgaDac, ReadIndexReadsEntriesInTurnAndReportsTheState) {
  ScrollerMachine pc;
  pc.vga.PokeDac(20, {10, 20, 30});
  pc.vga.PokeDac(21, {40, 50, 60});
  pc.vga.Out(port::kDacReadIndex, 20);
  EXPECT_EQ(pc.vga.In(port::kDacReadIndex), pc::dac_state::kReading);
  std::array<uint8_t, 6> read{};
  for (uint8_t& v : read) v = pc.vga.In(port::kDacData);
  EXPECT_EQ(read, (std::array<uint8_t, 6>{10, 20, 30, 40, 50, 60}));
  pc.vga.Out(port::kDacWriteIndex, 0);
  EXPECT_EQ(pc.vga.In(port::kDacReadIndex), pc::dac_state::kWriting);
}

TEST(VgaRetrace, BitThreeRisesSeventyTimesASecondOfClockTime) {
  ScrollerMachine pc;
  pc.clock.AdvanceMs(5000);
  int rises = 0;
  // Starting from "set" keeps a retrace already under way at the first sample from counting as a
  // rise.
  bool was = true;
  for (int ms = 0; ms < 1000; ++ms) {
    const bool now = (pc.vga.In(port::kInputStatus1) & pc::input_status::kVerticalRetrace) != 0;
    if (now && !was) ++rises;
    was = now;
    pc.clock.AdvanceMs(1);
  }
  EXPECT_EQ(rises, pc::kRefreshHz);
}

// Nothing here advances the clock directly. Each status read is noted as a poll, and after enough
// polls the ScriptedIdle pauses and moves the clock 1 ms, which is what lets these empty loops
// end. Together the three loops span one whole frame.
TEST(VgaRetrace, ReadingTheStatusCountsAsAPollSoAWaitLetsFakeTimePass) {
  ScrollerMachine pc;
  const uint64_t start = pc.clock.MonotonicMs();
  while ((pc.vga.In(port::kInputStatus1) & pc::input_status::kVerticalRetrace) == 0) {
  }
  while ((pc.vga.In(port::kInputStatus1) & pc::input_status::kVerticalRetrace) != 0) {
  }
  while ((pc.vga.In(port::kInputStatus1) & pc::input_status::kVerticalRetrace) == 0) {
  }
  // One retrace to the next: a frame of 1000/70 ms, give or take the millisecond steps.
  const uint64_t waited = pc.clock.MonotonicMs() - start;
  // A frame is about 14.3 ms. The upper bound allows for the first loop waiting almost a frame
  // before the measured one starts.
  EXPECT_GE(waited, 13u);
  EXPECT_LE(waited, 30u);
}

TEST(VgaRetrace, AReadAfterAWholeRetraceWentByUnseenSeesItLate) {
  ScrollerMachine pc;
  const struct {
    uint64_t ms;
    bool retrace;
    const char* what;
  } reads[] = {
      {5, false, "the middle of frame 0"},
      {25, true, "frame 1's retrace went by while nobody looked"},
      {26, false, "seen once only"},
      {29, true, "frame 2's retrace itself"},
      {30, true, "still in it"},
      {31, false, "over"},
  };
  for (const auto& read : reads) {
    // The rows hold absolute times and the clock moves by the difference, so they must rise: the
    // difference is unsigned.
    pc.clock.AdvanceMs(read.ms - pc.clock.MonotonicMs());
    // At 25 ms no read has been made since frame 1's retrace passed, so the bit shows it once,
    // late. The read at 26 ms already finds it clear.
    const bool bit = (pc.vga.In(port::kInputStatus1) & pc::input_status::kVerticalRetrace) != 0;
    EXPECT_EQ(bit, read.retrace) << read.ms << " ms: " << read.what;
  }
}

// Entries of the mode 13h palette as the VGA BIOS loads them.
struct PaletteRow {
  int entry;
  DacColour colour;
  const char* what;
};
// Each row is checked on its own, so the order does not matter: 176 sits before 152.
const PaletteRow kMode13Rows[] = {
    {0, {0, 0, 0}, "black"},
    {6, {42, 21, 0}, "brown"},
    {15, {63, 63, 63}, "white"},
    {16, {0, 0, 0}, "grey ramp starts black"},
    {24, {28, 28, 28}, "grey"},
    {31, {63, 63, 63}, "grey ramp ends white"},
    {32, {0, 0, 63}, "blue"},
    {33, {16, 0, 63}, "towards magenta"},
    {34, {31, 0, 63}, "halfway"},
    {40, {63, 0, 0}, "red"},
    {44, {63, 63, 0}, "yellow"},
    {48, {0, 63, 0}, "green"},
    {52, {0, 63, 63}, "cyan"},
    {55, {0, 16, 63}, "back towards blue"},
    {81, {49, 45, 63}, "palest run"},
    {104, {0, 0, 28}, "dim blue"},
    {128, {14, 14, 28}, "dim pale run starts"},
    {176, {0, 0, 16}, "dark blue"},
    {152, {20, 20, 28}, "dim palest run starts"},
    {200, {8, 8, 16}, "dark pale"},
    {224, {11, 11, 16}, "dark palest"},
    {247, {11, 12, 16}, "last hue"},
    {248, {0, 0, 0}, "black tail"},
};

TEST(VgaMode, Mode13ClearsTheMemoryAndLoadsTheBiosPalette) {
  ScrollerMachine pc;
  // Setting the first and the last of the 64000 bytes (320 x 200) means the switch must clear all
  // of them.
  pc.vga.Memory()[100] = 7;
  pc.vga.Memory()[63999] = 9;
  pc.vga.SetMode(pc::video_mode::kGraphics320x200);
  EXPECT_EQ(pc.vga.mode(), pc::video_mode::kGraphics320x200);
  EXPECT_EQ(pc.vga.Memory()[100], 0);
  EXPECT_EQ(pc.vga.Memory()[63999], 0);
  for (const PaletteRow& row : kMode13Rows) {
    EXPECT_EQ(pc.vga.PeekDac(row.entry), row.colour) << row.entry << " " << row.what;
  }
}

TEST(VgaMode, TextModeLoadsTheSixtyFourColoursAndClearsTheScreenGreyOnBlack) {
  ScrollerMachine pc;
  pc.vga.SetMode(pc::video_mode::kGraphics320x200);
  pc.screen.SetTextAttr(0x4E);
  pc.screen.WriteChar('X');
  pc.vga.SetMode(pc::video_mode::kText80x25);
  EXPECT_EQ(pc.screen.CharAt(1, 1), ' ');
  EXPECT_EQ(pc.screen.AttrAt(1, 1), 0x07);
  EXPECT_EQ(pc.screen.WhereX(), 1);
  // Bits 0-2 blue, green, red at 42; bits 3-5 the same at 21.
  EXPECT_EQ(pc.vga.PeekDac(1), (DacColour{0, 0, 42}));
  // Entry 20 is binary 010100: bit 2 gives red 42 and bit 4 gives green 21, hence {42, 21, 0}.
  // Entry 56 sets bits 3 to 5, giving 21 in each component, and entry 64 lies past the loaded 64
  // entries, so it stays black.
  EXPECT_EQ(pc.vga.PeekDac(20), (DacColour{42, 21, 0}));
  EXPECT_EQ(pc.vga.PeekDac(56), (DacColour{21, 21, 21}));
  EXPECT_EQ(pc.vga.PeekDac(63), (DacColour{63, 63, 63}));
  EXPECT_EQ(pc.vga.PeekDac(64), (DacColour{0, 0, 0}));
}

TEST(VgaFont, FontPointerIsTheEightByEightFontWithCharacterCAtEightC) {
  ScrollerMachine pc;
  const uint8_t* font = pc.vga.FontPointer(pc::font_request::kGraphicsFont);
  const pc::Font8x8& drawn = pc::DrawnFont8x8();
  for (int row = 0; row < 8; ++row) EXPECT_EQ(font[8 * 'A' + row], drawn[8 * 'A' + row]);
  int blank_bits = 0;
  int letter_bits = 0;
  for (int row = 0; row < 8; ++row) {
    blank_bits += font[8 * ' ' + row];
    letter_bits += font[8 * 'W' + row];
  }
  EXPECT_EQ(blank_bits, 0);
  EXPECT_GT(letter_bits, 0);
}

TEST(DosKeyWaiting, SeesAKeyAndLeavesItUnread) {
  ScrollerMachine pc;
  EXPECT_FALSE(pc::DosKeyWaiting());
  pc.keyboard.Push({'x', 0x2D});
  // Asked twice, the key is still waiting and ReadKey then gets it, so checking does not consume
  // it.
  EXPECT_TRUE(pc::DosKeyWaiting());
  EXPECT_TRUE(pc::DosKeyWaiting());
  EXPECT_EQ(pc.keyboard.ReadKey().ch, 'x');
}

}  // namespace
}  // namespace dl
