#include "scroller/advert_show.h"

#include "platform/machine.h"
#include "platform/text_screen.h"
#include "platform/vga/vga.h"
#include "scroller/advert_texts.h"
#include "scroller/palette_fade.h"
#include "scroller/scroll_lines.h"

namespace dl {

namespace {
constexpr uint8_t kWhite = 15;
constexpr uint8_t kBackgroundBits = 0x70;
}  // namespace

void RunAdvertShow() {
  const SavedPalette saved = ReadSavedPalette();
  FadeOut(saved);
  ScrollLines lines;
  // The font is taken while text mode is still on, as the BIOS hands it out.
  lines.font = pc::vga().FontPointer(pc::font_request::kGraphicsFont);
  pc::vga().SetMode(pc::video_mode::kGraphics320x200);
  RunScroller(lines, kFirstAdvert, kSecondAdvert);
  // Only entries 0-63 fade; the hues above keep their mode 13h values until the mode changes.
  FadeOut(saved);
  pc::vga().SetMode(pc::video_mode::kText80x25);
  pc::TextScreen& screen = pc::screen();
  screen.SetTextAttr(static_cast<uint8_t>((screen.TextAttr() & kBackgroundBits) | kWhite));
  FadePalette(0, saved);
  for (char ch : kCreditLine) screen.WriteChar(static_cast<uint8_t>(ch));
  screen.WriteChar('\r');
  screen.WriteChar('\n');
  FadeIn(saved);
}

}  // namespace dl
