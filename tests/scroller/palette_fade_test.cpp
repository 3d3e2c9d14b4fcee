/*
 * Tests the palette fade on the simulated VGA: reading DAC entries 0 to 63 through the ports,
 * scaling each component by level over 63, and the timing of a full fade out and back in.
 * FadePalette is checked one level at a time, with entries outside the range left as planted.
 * FadeOut and FadeIn are checked through the idle hook, which sees entry 63 at each pause, and
 * through the fake clock.
 */
#include "scroller/palette_fade.h"

#include <gtest/gtest.h>

#include "tests/scroller/scroller_machine.h"

namespace dl {
namespace {

using pc::DacColour;

// A saved palette with every component value in play, including 63 and 0.
SavedPalette MixedPalette() {
  SavedPalette saved{};
  for (int i = 0; i < kFadeEntries; ++i) {
    // Red rises 0 to 63, green falls 63 to 0 and blue steps by 37 modulo 64, so the three
    // components of an entry rarely match.
    saved[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(63 - i),
                static_cast<uint8_t>((i * 37) % 64)};
  }
  return saved;
}

TEST(SavedPalette, ReadsEntriesZeroToSixtyThreeThroughThePorts) {
  ScrollerMachine pc;
  const SavedPalette mixed = MixedPalette();
  for (int i = 0; i < kFadeEntries; ++i) pc.vga.PokeDac(i, mixed[i]);
  // Entry 64 holds a different colour, so a read that went past 63 would not match.
  pc.vga.PokeDac(64, {1, 1, 1});
  EXPECT_EQ(ReadSavedPalette(), mixed);
}

struct FadeRow {
  int level;
  const char* what;
};

TEST(FadePalette, EachComponentIsLevelTimesSavedDivSixtyThree) {
  const FadeRow rows[] = {{63, "restores the saved palette exactly"},
                          {0, "all black"},
                          {32, "about half, rounded down"},
                          {1, "the first step up"}};
  for (const FadeRow& row : rows) {
    ScrollerMachine pc;
    const SavedPalette saved = MixedPalette();
    // Entries 64 and 200 are planted to prove that the fade writes only entries 0 to 63.
    pc.vga.PokeDac(64, {5, 6, 7});
    pc.vga.PokeDac(200, {8, 9, 10});
    FadePalette(row.level, saved);
    for (int i = 0; i < kFadeEntries; ++i) {
      // Integer division rounds down: at level 32 a saved 63 gives 32 * 63 / 63 = 32, while a
      // saved 1 gives 32 / 63 = 0.
      const DacColour expected{static_cast<uint8_t>(row.level * saved[i].red / 63),
                               static_cast<uint8_t>(row.level * saved[i].green / 63),
                               static_cast<uint8_t>(row.level * saved[i].blue / 63)};
      ASSERT_EQ(pc.vga.PeekDac(i), expected) << row.what << ", entry " << i;
    }
    if (row.level == 63) {
      EXPECT_EQ(ReadSavedPalette(), saved) << row.what;
    }
    if (row.level == 0) {
      EXPECT_EQ(pc.vga.PeekDac(63), (DacColour{0, 0, 0})) << row.what;
    }
    // Entries above 63 are not the fade's.
    EXPECT_EQ(pc.vga.PeekDac(64), (DacColour{5, 6, 7})) << row.what;
    EXPECT_EQ(pc.vga.PeekDac(200), (DacColour{8, 9, 10})) << row.what;
  }
}

TEST(FadePalette, FadingOutTakesSixtyFourStepsOfTwentyMillisecondsAndEndsBlack) {
  ScrollerMachine pc;
  const SavedPalette saved = ReadSavedPalette();
  int steps = 0;
  DacColour last_white{};
  pc.idle.on_pause = [&] {
    const DacColour now = pc.vga.PeekDac(63);
    // Counts the pauses at which entry 63 changed; each fade level is one such change.
    if (!(now == last_white)) ++steps;
    last_white = now;
  };
  const uint64_t start = pc.clock.MonotonicMs();
  FadeOut(saved);
  // 64 levels, each of kFadeStepMs, on the fake clock.
  EXPECT_EQ(pc.clock.MonotonicMs() - start, 64u * kFadeStepMs);
  EXPECT_EQ(steps, 64);  // white (63) moves at every one of the 64 levels
  EXPECT_EQ(pc.vga.PeekDac(63), (DacColour{0, 0, 0}));
  FadeIn(saved);
  EXPECT_EQ(ReadSavedPalette(), saved);
}

}  // namespace
}  // namespace dl
