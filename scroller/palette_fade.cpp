/*
 * Saves the DAC's first 64 colours once, then rewrites all 64 scaled by a level from 0 to 63,
 * stepping that level down or up with a clock-based pause after each step. Every fade works from
 * the saved copy, not the live DAC, so the palette has to be read before the first fade darkens
 * it.
 */
#include "scroller/palette_fade.h"

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"

namespace dl {

SavedPalette ReadSavedPalette() {
  SavedPalette saved{};
  pc::Vga& vga = pc::vga();
  vga.Out(pc::vga_port::kDacReadIndex, 0);
  for (pc::DacColour& entry : saved) {
    entry.red = vga.In(pc::vga_port::kDacData);
    entry.green = vga.In(pc::vga_port::kDacData);
    entry.blue = vga.In(pc::vga_port::kDacData);
  }
  return saved;
}

void FadePalette(int level, const SavedPalette& saved) {
  const auto scale = [level](uint8_t component) {
    // Level 63 gives a component back unchanged; level 31 with component 42 gives 31 x 42 / 63 =
    // 20.67, rounded down to 20.
    return static_cast<uint8_t>(level * component / kFadeTopLevel);
  };
  pc::Vga& vga = pc::vga();
  vga.Out(pc::vga_port::kDacWriteIndex, 0);
  for (const pc::DacColour& entry : saved) {
    vga.Out(pc::vga_port::kDacData, scale(entry.red));
    vga.Out(pc::vga_port::kDacData, scale(entry.green));
    vga.Out(pc::vga_port::kDacData, scale(entry.blue));
  }
}

void FadeOut(const SavedPalette& saved) {
  for (int level = kFadeTopLevel; level >= 0; --level) {
    FadePalette(level, saved);
    DelayMs(kFadeStepMs);
  }
}

void FadeIn(const SavedPalette& saved) {
  for (int level = 0; level <= kFadeTopLevel; ++level) {
    FadePalette(level, saved);
    DelayMs(kFadeStepMs);
  }
}

void DelayMs(uint32_t ms) {
  const uint64_t start = pc::clock().MonotonicMs();
  while (pc::clock().MonotonicMs() - start < ms) pc::idle().Pause();
}

}  // namespace dl
