// The scroller's two wave tables: where each pixel slot of a line goes, sideways and down;
// the first bends its line into a sine wave, the second keeps its line straight.
#pragma once

#include <array>
#include <cstdint>

namespace dl {

using WaveTable = std::array<uint16_t, 256>;

// Entry i: 40 x sin(i x pi / 255) rounded, plus 85 (85 at both ends, 125 in the middle).
WaveTable MakeWaveTableA();
// Every entry 100: a straight line.
WaveTable MakeWaveTableB();

}  // namespace dl
