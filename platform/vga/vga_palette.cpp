#include "platform/vga/vga_palette.h"

namespace pc {

namespace {

// The grey ramp of entries 16-31.
constexpr uint8_t kGreyRamp[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// Each run of hues goes blue, magenta, red, yellow, green, cyan and back towards blue, in four
// steps between neighbours; a run is set by its full value and its floor (the saturation).
struct HueRun {
  uint8_t high;
  uint8_t low;
};
constexpr HueRun kHueRuns[9] = {
    {63, 0}, {63, 31}, {63, 45},  // bright
    {28, 0}, {28, 14}, {28, 20},  // dim
    {16, 0}, {16, 8},  {16, 11},  // dark
};

// Step s (0-4) from low to high, halves rounded down as the BIOS table has them.
uint8_t Ramp(const HueRun& run, int s) {
  return static_cast<uint8_t>(run.low + ((run.high - run.low) * s * 2 + 3) / 8);
}

DacColour Hue(const HueRun& run, int h) {
  const int side = h / 4;  // which neighbour pair
  const int s = h % 4;
  const uint8_t up = Ramp(run, s);
  const uint8_t down = Ramp(run, 4 - s);
  switch (side) {
    case 0:
      return {up, run.low, run.high};  // blue to magenta: red rises
    case 1:
      return {run.high, run.low, down};  // magenta to red: blue falls
    case 2:
      return {run.high, up, run.low};  // red to yellow: green rises
    case 3:
      return {down, run.high, run.low};  // yellow to green: red falls
    case 4:
      return {run.low, run.high, up};  // green to cyan: blue rises
    default:
      return {run.low, down, run.high};  // cyan to blue: green falls
  }
}

DacColour EgaColour(int bits) {
  const auto part = [bits](int strong, int weak) {
    return static_cast<uint8_t>(((bits >> strong) & 1) * 42 + ((bits >> weak) & 1) * 21);
  };
  return {part(2, 5), part(1, 4), part(0, 3)};
}

}  // namespace

DacTable TextModePalette() {
  DacTable table{};
  for (int i = 0; i < 64; ++i) table[i] = EgaColour(i);
  return table;
}

DacTable Mode13Palette() {
  DacTable table{};
  const DacTable text = TextModePalette();
  for (int c = 0; c < 16; ++c) table[c] = text[kTextColourDacEntry[c]];
  for (int i = 0; i < 16; ++i) table[16 + i] = {kGreyRamp[i], kGreyRamp[i], kGreyRamp[i]};
  for (int run = 0; run < 9; ++run) {
    for (int h = 0; h < 24; ++h) table[32 + run * 24 + h] = Hue(kHueRuns[run], h);
  }
  return table;
}

}  // namespace pc
