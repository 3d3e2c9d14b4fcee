/*
 * Tests the two scrolling lines of the advert. ScrollCharacter shifts a character into each band's
 * pixel slots and draws its frames. DrawFrame places the slots in mode 13h memory by the wave
 * formulas, and RunScroller paces the frames on vertical retraces and stops at a key. Each test
 * starts a ScrollLines with the graphics font of the simulated VGA. The pixel arrays are laid out
 * column by column, with slot = column * kGlyphRows + row. The wave phase steps back by one per
 * frame, so frames drawn can be read back as (255 - wave_phase) % 255.
 */
#include "scroller/scroll_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "scroller/advert_texts.h"
#include "tests/scroller/scroller_machine.h"

namespace dl {
namespace {

// Only the font pointer is set; every other field keeps its default.
ScrollLines StartLines(const ScrollerMachine& pc) {
  ScrollLines lines;
  lines.font = pc.vga.FontPointer(pc::font_request::kGraphicsFont);
  return lines;
}

// Whether the 8 pixel columns that start at column `from` show the character's glyph: lit
// exactly where the font's bits are.
bool ShowsGlyph(const std::array<uint8_t, kSlots>& pixels, int from, const uint8_t* font,
                uint8_t ch) {
  for (int k = 0; k < 8; ++k) {
    for (int r = 0; r < 8; ++r) {
      const bool lit = pixels[(from + k) * kGlyphRows + r] != 0;
      // Bit 0x80 >> k of the font byte for row r is pixel column k, so the top bit is the leftmost
      // column.
      if (lit != ((font[ch * 8 + r] & (0x80 >> k)) != 0)) return false;
    }
  }
  return true;
}

struct CycleRow {
  std::string_view text;
  int characters;  // run this many
  const char* what;
};

TEST(ScrollCharacter, ATextOfLengthNShowsItsFirstNMinusOneCharactersOverAndOver) {
  const std::string two_blanks_apart(kFirstAdvert.substr(0, kFirstAdvert.size() - 1));
  const CycleRow rows[] = {
      {"AB", 5, "the shortest text shows its first character only"},
      {"ABC", 6, "three characters show two"},
      {"Hi there.Z", 20, "the last character never shows"},
      {kFirstAdvert, 34, "the shipped text, up to its two trailing blanks and around again"},
  };
  for (const CycleRow& row : rows) {
    ScrollerMachine pc;
    ScrollLines lines = StartLines(pc);
    // The shipped text is long: skip into it so the window holds its end and its new start.
    const int skip = row.text == kFirstAdvert ? 26 : 0;
    for (int i = 0; i < skip + row.characters; ++i) ScrollCharacter(lines, row.text, "xy");
    // The last character never shows, so a text repeats every size - 1 characters: "ABC" over 6
    // characters shows A B A B A B.
    const int cycle = static_cast<int>(row.text.size()) - 1;
    for (int j = 0; j < row.characters; ++j) {
      const uint8_t expected = static_cast<uint8_t>(row.text[(skip + j) % cycle]);
      // Character j sits 8 columns to the left for each newer character; the last one, j =
      // characters - 1, starts at kBandColumns - 8.
      const int from = kBandColumns - 8 * (row.characters - j);
      EXPECT_TRUE(ShowsGlyph(lines.first_pixels, from, lines.font, expected))
          << row.what << ": character " << j << " should be '" << expected << "'";
    }
  }
  // The shipped texts end with three blanks, so two of them part the repetitions.
  EXPECT_EQ(kFirstAdvert.size(), 44u);
  EXPECT_EQ(kSecondAdvert.size(), 100u);
  EXPECT_EQ(kFirstAdvert.substr(kFirstAdvert.size() - 4), "!   ");
  EXPECT_EQ(kSecondAdvert.substr(kSecondAdvert.size() - 4), "!   ");
}

TEST(ScrollCharacter, FirstLinePixelsAreRandomGreysAndTheSecondLineARainbowByRowAndColumn) {
  ScrollerMachine pc;
  ScrollLines lines = StartLines(pc);
  const std::string_view second = "WMW#";
  std::vector<int> stepped_b;
  for (int i = 0; i < 3; ++i) {
    // second_index is read after each call, to give the b that shaped that character's colours.
    ScrollCharacter(lines, "MW", second);
    stepped_b.push_back(lines.second_index);
  }
  int lit_first = 0;
  for (int i = 0; i < 3; ++i) {
    const int b = stepped_b[i];
    for (int k = 0; k < 8; ++k) {
      const int column = kBandColumns - 24 + i * 8 + k;
      for (int r = 0; r < 8; ++r) {
        const uint8_t first = lines.first_pixels[column * kGlyphRows + r];
        if (first != 0) {
          ++lit_first;
          // Lit pixels of the first line are greys in the range 17 to 24.
          EXPECT_GE(first, 17);
          EXPECT_LE(first, 24);
        }
        const uint8_t got = lines.second_pixels[column * kGlyphRows + r];
        if (got == 0) continue;
        // (r + b - k) as an unsigned 16-bit number, modulo 80: b = 1 and k > r wrap round.
        const int expected = 132 + static_cast<uint16_t>(r + b - k) % 80;
        EXPECT_EQ(got, expected) << "character " << i << " row " << r << " column " << k;
      }
    }
  }
  // More than 20 lit pixels show that the glyphs of "MW" were actually drawn, and not just left
  // blank.
  EXPECT_GT(lit_first, 20);
  EXPECT_EQ(stepped_b, (std::vector<int>{2, 3, 1}));
}

// The resulting picture: the first line's pixel (c, r) at x = c + A[(r + c) mod 255] - 85,
// y = r + A[(phase + c + 3r) mod 255], the second's at x = c + 10, y = r + 100; each slot's old
// place erased just before its new one is drawn.
int SineTable(int i) {
  // The values run from 85 at i = 0 up to 125 near i = 127, and back down.
  return static_cast<int>(std::lround(40.0 * std::sin(i * std::numbers::pi / 255.0))) + 85;
}
int FirstAt(int c, int r, int phase) {
  // Subtracting 85 leaves a horizontal offset of 0 to 40 columns.
  const int x = c + SineTable((r + c) % 255) - 85;
  const int y = r + SineTable((phase + c + 3 * r) % 255);
  // Mode 13h has 320 bytes per row, one byte per pixel.
  return y * 320 + x;
}
int SecondAt(int c, int r) {
  return (r + 100) * 320 + c + 10;
}

TEST(DrawFrame, PixelsLandWhereTheWaveFormulasPutThem) {
  for (int characters : {3, 40}) {
    ScrollerMachine pc;
    ScrollLines lines = StartLines(pc);
    for (int i = 0; i < characters; ++i) ScrollCharacter(lines, kFirstAdvert, kSecondAdvert);
    // wave_phase has already stepped past the last frame, so that frame's phase is one above it;
    // the frame before it, erased first, is one above again.
    const int phase = (lines.wave_phase + 1) % 255;  // the phase of the last frame drawn
    const int previous = (phase + 1) % 255;
    std::vector<uint8_t> expected(pc::kMode13Bytes, 0);
    int first_lit = 0;
    for (int c = 0; c < kBandColumns; ++c) {
      for (int r = 0; r < kGlyphRows; ++r) {
        const int slot = c * kGlyphRows + r;
        // Old places are erased and new ones drawn slot by slot in this order, so a later slot's
        // pixel can land on a spot an earlier slot erased.
        expected[FirstAt(c, r, previous)] = 0;
        expected[SecondAt(c, r)] = 0;
        expected[FirstAt(c, r, phase)] = lines.first_pixels[slot];
        expected[SecondAt(c, r)] = lines.second_pixels[slot];
        first_lit += lines.first_pixels[slot] != 0;
      }
    }
    ASSERT_GT(first_lit, 0);
    const std::vector<uint8_t> got(pc.vga.Memory(), pc.vga.Memory() + pc::kMode13Bytes);
    int wrong = 0;
    // Reports at most five wrong pixels per run, to keep the output short.
    for (int at = 0; at < pc::kMode13Bytes && wrong < 5; ++at) {
      if (got[at] != expected[at]) {
        ++wrong;
        ADD_FAILURE() << "after " << characters << " characters, pixel (" << at % 320 << ", "
                      << at / 320 << ") is " << int(got[at]) << ", expected " << int(expected[at]);
      }
    }
  }
}

TEST(DrawFrame, WavePhaseStepsBackOneTableStepPerFrame) {
  ScrollerMachine pc;
  ScrollLines lines = StartLines(pc);
  ScrollCharacter(lines, "ab", "cd");
  // One character takes 8 frames, and each frame steps the phase back by one from 0 modulo 255:
  // 255 - 8 = 247.
  EXPECT_EQ(lines.wave_phase, 255 - 8);
  for (int i = 0; i < 32; ++i) ScrollCharacter(lines, "ab", "cd");
  // 33 characters make 264 frames; 264 % 255 = 9, and 255 - 9 gives 246.
  EXPECT_EQ(lines.wave_phase, (255 - 33 * 8 % 255) % 255);
}

TEST(RunScroller, EachFrameStartsOnAVerticalRetrace) {
  ScrollerMachine pc;
  ScrollLines lines = StartLines(pc);
  std::vector<uint64_t> frame_starts;
  uint16_t seen_phase = lines.wave_phase;
  pc.idle.on_pause = [&] {
    if (lines.wave_phase != seen_phase) {
      seen_phase = lines.wave_phase;
      frame_starts.push_back(pc.vga.FrameNumber());
    }
  };
  pc.keyboard.Push({'k', 0x25});
  RunScroller(lines, "ab", "cd");
  // The key is already waiting, so the run ends after its first character's 8 frames; consecutive
  // frame numbers mean one retrace per frame.
  ASSERT_EQ(frame_starts.size(), 7u);  // the eighth frame ends the run without a pause
  for (size_t i = 1; i < frame_starts.size(); ++i) {
    EXPECT_EQ(frame_starts[i], frame_starts[i - 1] + 1) << "frame " << i;
  }
}

TEST(RunScroller, AKeyMidCharacterEndsTheRunAfterThatCharactersEighthFrameAndStaysUnread) {
  for (uint64_t key_at_ms : {30u, 75u, 200u, 333u}) {
    ScrollerMachine pc;
    ScrollLines lines = StartLines(pc);
    int frames_when_pressed = -1;
    const uint64_t start = pc.clock.MonotonicMs();
    pc.idle.on_pause = [&] {
      if (frames_when_pressed < 0 && pc.clock.MonotonicMs() - start >= key_at_ms) {
        // Frames drawn so far, read back from the phase, when the key goes in.
        frames_when_pressed = (255 - lines.wave_phase) % 255;
        pc.keyboard.Push({'q', 0x10});
      }
    };
    RunScroller(lines, kFirstAdvert, kSecondAdvert);
    ASSERT_GE(frames_when_pressed, 0);
    ASSERT_NE(frames_when_pressed % 8, 0) << "the key should come in the middle of a character";
    const int frames = (255 - lines.wave_phase) % 255;
    // Example: a key at frame 11 falls in the second character (11 / 8 = 1), so the run ends after
    // (1 + 1) * 8 = 16 frames.
    EXPECT_EQ(frames, (frames_when_pressed / 8 + 1) * 8) << "key at " << key_at_ms << " ms";
    // 16 frames are 2 characters, which leaves first_index at 3.
    EXPECT_EQ(lines.first_index, frames / 8 + 1);
    ASSERT_FALSE(pc.keyboard.empty());
    // The key that ended the run is still in the buffer for the program to read.
    EXPECT_EQ(pc.keyboard.ReadKey().ch, 'q');
  }
}

}  // namespace
}  // namespace dl
