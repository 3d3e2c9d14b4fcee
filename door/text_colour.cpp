/*
 * Both setters rewrite part of the local screen's text attribute and keep the rest. TextColour
 * replaces the foreground and sets blink for a colour above 15, and TextBackground replaces the
 * background and keeps blink.
 */
#include "door/text_colour.h"

#include <cstdint>

#include "platform/machine.h"
#include "platform/text_screen.h"

namespace dl {

namespace {
constexpr int kLastSteadyColour = 15;
constexpr int kBackgroundColours = 7;
constexpr int kBackgroundShift = 4;
}  // namespace

void TextColour(int colour) {
  pc::TextScreen& screen = pc::screen();
  uint8_t attr = screen.TextAttr() & pc::text_attr::kBackground;
  attr |= static_cast<uint8_t>(colour & pc::text_attr::kForeground);
  // For example, colour 20 gives foreground 20 & 15 = 4, and the blink bit is set.
  if (colour > kLastSteadyColour) attr |= pc::text_attr::kBlink;
  screen.SetTextAttr(attr);
}

void TextBackground(int colour) {
  pc::TextScreen& screen = pc::screen();
  const uint8_t attr = screen.TextAttr() & (pc::text_attr::kBlink | pc::text_attr::kForeground);
  // For example, colour 9 gives 9 & 7 = 1, shifted four bits up to 16.
  const int background = (colour & kBackgroundColours) << kBackgroundShift;
  screen.SetTextAttr(static_cast<uint8_t>(attr | background));
}

}  // namespace dl
