/*
 * Builds the two 256-entry offset tables the scroller walks: a rounded half sine of height 40
 * above 85, and a flat table.
 */
#include "scroller/wave_tables.h"

#include <cmath>
#include <numbers>

namespace dl {

WaveTable MakeWaveTableA() {
  WaveTable table{};
  for (int i = 0; i < 256; ++i) {
    table[i] =
        static_cast<uint16_t>(std::lround(40.0 * std::sin(i * std::numbers::pi / 255.0)) + 85);
  }
  return table;
}

WaveTable MakeWaveTableB() {
  WaveTable table{};
  table.fill(100);
  return table;
}

}  // namespace dl
