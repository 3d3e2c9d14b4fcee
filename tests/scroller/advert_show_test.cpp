/*
 * Runs the whole advert show on the simulated machine and checks what it leaves behind: text mode,
 * the palette it found there, the credit line in bright white on the top row, and the pressed key
 * still unread. The idle hook runs at every pause. It records that graphics mode was reached and
 * the darkest red of DAC entry 63 seen in text mode afterwards, and it pushes one space once the
 * scrolling is under way.
 */
#include "scroller/advert_show.h"

#include <gtest/gtest.h>

#include <string>

#include "scroller/advert_texts.h"
#include "scroller/palette_fade.h"
#include "tests/scroller/scroller_machine.h"

namespace dl {
namespace {

TEST(AdvertShow, EndsOnTheTextScreenWithTheCreditInWhiteThePaletteBackAndTheKeyUnread) {
  ScrollerMachine pc;
  // The program finds a palette of its own making on the text screen.
  for (int i = 0; i < 64; ++i) {
    pc.vga.PokeDac(i, {static_cast<uint8_t>(i), static_cast<uint8_t>(i / 2), 7});
  }
  const SavedPalette found = ReadSavedPalette();
  bool saw_graphics = false;
  uint8_t darkest_white_while_texting = 63;
  pc.idle.on_pause = [&] {
    if (pc.vga.mode() == pc::video_mode::kGraphics320x200) saw_graphics = true;
    if (saw_graphics && pc.vga.mode() == pc::video_mode::kText80x25) {
      darkest_white_while_texting = std::min(darkest_white_while_texting, pc.vga.PeekDac(63).red);
    }
    // Press a key half a second into the scrolling.
    if (saw_graphics && pc.clock.MonotonicMs() > 1280 + 500 && pc.keyboard.empty()) {
      pc.keyboard.Push({' ', 0x39});
    }
  };
  const uint64_t start = pc.clock.MonotonicMs();
  RunAdvertShow();
  EXPECT_TRUE(saw_graphics);
  EXPECT_EQ(pc.vga.mode(), pc::video_mode::kText80x25);
  EXPECT_EQ(ReadSavedPalette(), found);
  EXPECT_EQ(darkest_white_while_texting, 0) << "the credit line fades in from black";
  std::string credit;
  for (size_t col = 1; col <= kCreditLine.size(); ++col) {
    credit += static_cast<char>(pc.screen.CharAt(static_cast<int>(col), 1));
    EXPECT_EQ(pc.screen.AttrAt(static_cast<int>(col), 1), 0x0F) << "column " << col;
  }
  EXPECT_EQ(credit, kCreditLine);
  // The cursor is left at column 1 of row 2, just below the credit line.
  EXPECT_EQ(pc.screen.WhereY(), 2);
  EXPECT_EQ(pc.screen.WhereX(), 1);
  // Three fades of 64 steps of 20 ms, and the scrolling between.
  EXPECT_GE(pc.clock.MonotonicMs() - start, 3u * 64 * 20 + 500);
  ASSERT_FALSE(pc.keyboard.empty());
  EXPECT_EQ(pc.keyboard.ReadKey().ch, ' ');
}

}  // namespace
}  // namespace dl
