// Colour numbers and cursor positions turned into ANSI sequences for the caller and into text
// attributes on the local screen; the colour last set is remembered so that no change sends
// nothing.
#pragma once

#include <cstdint>

namespace dl {

// Colour numbers: 0-15 the PC text colours, 16-31 the colour (n - 16) blinking.
constexpr uint8_t kBlinkingColours = 16;
constexpr uint8_t kLastColour = 31;
constexpr uint8_t kLastBackground = 7;

struct ColourState {
  uint8_t CurrentFore = 7;      // colour last set with SetColour
  uint8_t CurrentBack = 1;      // background last set with SetBackground
  bool ColourOutputOn = false;  // start-up turns it on; until then neither call acts at all
  uint8_t LocalFore = 7;        // the local screen's colours, for screens that put them back
  uint8_t LocalBack = 1;
};

ColourState& Colours();

void SetColour(uint8_t colour);
void SetBackground(uint8_t background);
// Rows and columns out of range are clamped; row 25 belongs to the status line.
void MoveCursor(int16_t col, int16_t row);

// The local screen alone. The attribute changes only when the session's ColourOn is set; the
// remembered local colour follows every call.
void SetLocalColour(uint8_t colour);
void SetLocalBackground(uint8_t background);

}  // namespace dl
