// Fading the screen: the DAC's first 64 entries as the program found them, scaled down to black
// and back up again, one level every 20 milliseconds.
#pragma once

#include <array>
#include <cstdint>

#include "platform/vga/vga_palette.h"

namespace dl {

constexpr int kFadeEntries = 64;  // the colours of text mode
constexpr int kFadeTopLevel = 63;
constexpr uint32_t kFadeStepMs = 20;

using SavedPalette = std::array<pc::DacColour, kFadeEntries>;

// DAC entries 0 to 63 as they are now, through the read index and data ports.
SavedPalette ReadSavedPalette();

// Entries 0 to 63 at level (0 black, 63 as saved): each component level x saved / 63, rounded down.
void FadePalette(int level, const SavedPalette& saved);

// Level 63 down to 0, and 0 up to 63, with the 20 ms wait after each level.
void FadeOut(const SavedPalette& saved);
void FadeIn(const SavedPalette& saved);

// The millisecond delay: a busy wait on the clock that gives the time to the idle call.
void DelayMs(uint32_t ms);

}  // namespace dl
