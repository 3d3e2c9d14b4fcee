/*
 * Scrolls two texts across mode 13h as 280-column pixel bands, moving one glyph column per frame.
 * ScrollCharacter takes the next character of each text; for each of its eight columns it shifts
 * both bands left, fills the newest column from the glyph bits, waits for a retrace and redraws.
 * DrawFrame blanks every pixel at the offset stored for its slot, then draws it at the offset the
 * wave tables give for the current phase and stores that offset. RunScroller repeats this until a
 * key is waiting.
 */
#include "scroller/scroll_lines.h"

#include <cstring>

#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace dl {

namespace {

constexpr int kRowBytes = pc::kMode13Width;

// The next character of a text, 1-based, and the index stepped on. The last character is never
// taken: the index goes back to 1 when it reaches the text's length.
uint8_t TakeCharacter(std::string_view text, int& index) {
  const uint8_t ch = static_cast<uint8_t>(text[index - 1]);
  ++index;
  // The check runs after the step, so with a 44-character text the index goes from 43 back to 1,
  // and text[43] is never read.
  if (index >= static_cast<int>(text.size())) index = 1;
  return ch;
}

void ShiftLeft(std::array<uint8_t, kSlots>& pixels) {
  // Drops the oldest column, the first 8 bytes, and moves the rest down by 8, which leaves column
  // 279 for the caller to refill.
  std::memmove(pixels.data(), pixels.data() + kGlyphRows, kSlots - kGlyphRows);
}

bool GlyphBit(const uint8_t* font, uint8_t ch, int row, int column) {
  return (font[ch * 8 + row] & (0x80 >> column)) != 0;
}

}  // namespace

uint16_t ScrollerRandom::Below(uint16_t below) {
  seed_ = seed_ * 134775813u + 1u;
  // Multiplying the 32-bit seed by below and keeping the top 32 bits maps it into 0 to below - 1;
  // a seed of 2^31 with below 25 gives 12.
  return static_cast<uint16_t>((static_cast<uint64_t>(seed_) * below) >> 32);
}

void WaitForRetrace() {
  pc::Vga& vga = pc::vga();
  while ((vga.In(pc::vga_port::kInputStatus1) & pc::input_status::kVerticalRetrace) != 0) {
  }
  while ((vga.In(pc::vga_port::kInputStatus1) & pc::input_status::kVerticalRetrace) == 0) {
  }
}

void DrawFrame(ScrollLines& lines) {
  uint8_t* screen = pc::vga().Memory();
  const WaveTable& a = lines.wave_a;
  const WaveTable& b = lines.wave_b;
  for (int c = 0; c < kBandColumns; ++c) {
    for (int r = 0; r < kGlyphRows; ++r) {
      const int slot = c * kGlyphRows + r;
      screen[lines.first_drawn_at[slot]] = 0;
      screen[lines.second_drawn_at[slot]] = 0;
      const int p = (r + c) % kWaveSteps;
      const int q = static_cast<uint16_t>(lines.wave_phase + c + 3 * r) % kWaveSteps;
      const auto first_at =
          static_cast<uint16_t>((r + a[q]) * kRowBytes + c + a[p] - kFirstLineOrigin);
      const auto second_at = static_cast<uint16_t>((r + b[q]) * kRowBytes + c + b[p] -
                                                   kSecondLineOrigin + kSecondLineIndent);
      lines.first_drawn_at[slot] = first_at;
      lines.second_drawn_at[slot] = second_at;
      screen[first_at] = lines.first_pixels[slot];
      screen[second_at] = lines.second_pixels[slot];
    }
  }
}

void ScrollCharacter(ScrollLines& lines, std::string_view first, std::string_view second) {
  const uint8_t ca = TakeCharacter(first, lines.first_index);
  const uint8_t cb = TakeCharacter(second, lines.second_index);
  const int b = lines.second_index;  // already stepped
  constexpr int kNewest = (kBandColumns - 1) * kGlyphRows;
  for (int k = 0; k < kFramesPerCharacter; ++k) {
    ShiftLeft(lines.first_pixels);
    ShiftLeft(lines.second_pixels);
    for (int r = 0; r < kGlyphRows; ++r) {
      uint8_t colour = 0;
      if (GlyphBit(lines.font, ca, r, k)) {
        do {
          // Draws below 17 are rejected and drawn again, so every lit pixel of the first line gets
          // a colour from 17 to 24.
          colour = static_cast<uint8_t>(lines.random.Below(kFirstLineColourBelow));
        } while (colour < kFirstLineColourFrom);
      }
      lines.first_pixels[kNewest + r] = colour;
    }
    for (int r = 0; r < kGlyphRows; ++r) {
      lines.second_pixels[kNewest + r] =
          GlyphBit(lines.font, cb, r, k)
              ? static_cast<uint8_t>(kSecondLineFirstHue +
                                     static_cast<uint16_t>(r + b - k) % kSecondLineHues)
              : 0;
    }
    WaitForRetrace();
    DrawFrame(lines);
    lines.wave_phase = static_cast<uint16_t>((lines.wave_phase + kWaveSteps - 1) % kWaveSteps);
  }
}

void RunScroller(ScrollLines& lines, std::string_view first, std::string_view second) {
  for (;;) {
    ScrollCharacter(lines, first, second);
    if (pc::DosKeyWaiting()) return;
  }
}

}  // namespace dl
