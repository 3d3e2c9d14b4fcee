// The VGA's colour tables: the DAC contents that a mode set loads (the 64 text colours, the 256
// colours of mode 13h) and the attribute controller's choice of DAC entry for a text colour.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

// One DAC entry: three 6-bit components, 0 to 63.
struct DacColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const DacColour&) const = default;
};

constexpr int kDacEntries = 256;
constexpr uint8_t kDacComponentMask = 0x3F;  // the DAC keeps six bits of each component
using DacTable = std::array<DacColour, kDacEntries>;

// Mode 03h: entries 0-63 are the EGA's 64 colours (bit 0-2 blue, green, red at two thirds,
// bit 3-5 the same at one third); the rest are black.
DacTable TextModePalette();

// Mode 13h: the 16 text colours, a grey ramp (16-31), then nine runs of 24 hues (32-247) at
// three brightnesses and three saturations, and black (248-255).
DacTable Mode13Palette();

// In text modes a colour 0-15 shows the DAC entry its attribute register names.
constexpr uint8_t kTextColourDacEntry[16] = {0,  1,  2,  3,  4,  5,  20, 7,
                                             56, 57, 58, 59, 60, 61, 62, 63};

// A 6-bit component as an 8-bit one (63 gives 255).
constexpr uint8_t ComponentTo8Bit(uint8_t six_bit) {
  return static_cast<uint8_t>(((six_bit & kDacComponentMask) * 255 + 31) / 63);
}

}  // namespace pc
