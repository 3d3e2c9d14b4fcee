// The two scrolling lines: their pixel columns, where each pixel was drawn last, the wave's
// phase, and the frames that move them one pixel left at every vertical retrace.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "scroller/wave_tables.h"

namespace dl {

constexpr int kBandColumns = 280;  // pixel columns a line holds; column 279 is the newest
constexpr int kGlyphRows = 8;
constexpr int kSlots = kBandColumns * kGlyphRows;
constexpr int kFramesPerCharacter = 8;

// Colours: the first line's pixels are drawn at random from 17-24 (greys), the second line's run
// through the 80 hues from 132 on.
constexpr uint16_t kFirstLineColourBelow = 25;
constexpr uint16_t kFirstLineColourFrom = 17;
constexpr uint8_t kSecondLineFirstHue = 132;
constexpr uint16_t kSecondLineHues = 80;

// The wave's table origin (85 for the first line, 100 for the second) and the second line's
// indent.
constexpr int kFirstLineOrigin = 85;
constexpr int kSecondLineOrigin = 100;
constexpr int kSecondLineIndent = 10;
constexpr uint16_t kWaveSteps = 255;  // the tables are walked modulo 255

// The scroller's random numbers: a fixed start, so each run draws the same sequence.
class ScrollerRandom {
 public:
  // 0 to below - 1.
  uint16_t Below(uint16_t below);

 private:
  uint32_t seed_ = 0;
};

struct ScrollLines {
  // Slot (c, r) is index c x 8 + r: column after column.
  std::array<uint8_t, kSlots> first_pixels{};
  std::array<uint8_t, kSlots> second_pixels{};
  std::array<uint16_t, kSlots> first_drawn_at{};  // offsets into the A000h segment
  std::array<uint16_t, kSlots> second_drawn_at{};
  uint16_t wave_phase = 0;
  WaveTable wave_a = MakeWaveTableA();
  WaveTable wave_b = MakeWaveTableB();
  const uint8_t* font = nullptr;  // the 8 x 8 font, 8 bytes per character
  int first_index = 1;            // 1-based: the next character of each text
  int second_index = 1;
  ScrollerRandom random;
};

// One character of each text, over eight frames. Texts hold at least two characters.
void ScrollCharacter(ScrollLines& lines, std::string_view first, std::string_view second);

// Characters until a key waits; the key is looked at once per character and left unread.
void RunScroller(ScrollLines& lines, std::string_view first, std::string_view second);

// Waits for the start of a vertical retrace: out of any retrace going on, then into the next.
void WaitForRetrace();

// Erases every slot where it was and draws it where the waves put it now.
void DrawFrame(ScrollLines& lines);

}  // namespace dl
