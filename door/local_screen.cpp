/*
 * Finds the local video adapter through the EGA information query or, without EGA, the equipment
 * list. From that kind it derives the text memory segment and the font height used for the cursor
 * shape. The adapter kind is looked up again on every call, never stored. SaveScreen and
 * RestoreScreen copy the whole text memory and the cursor position into and out of one file-level
 * save area, so a second save before a restore overwrites the first.
 */
#include "door/local_screen.h"

#include <array>
#include <cstring>

#include "platform/machine.h"
#include "platform/text_screen.h"

namespace dl {

namespace {

constexpr uint16_t kEgaQuery = 0x0010;       // BX preset for "return EGA information"
constexpr uint8_t kCursorOff = 0x20;         // start line with bit 5: no cursor
constexpr uint16_t kEquipModeMask = 0x0030;  // equipment list bits 4-5: initial video mode
constexpr uint16_t kEquipMono80x25 = 0x0030;
constexpr uint16_t kCgaFontHeight = 8;
constexpr uint16_t kMdaFontHeight = 14;

// Allocated with the program, as the one save area of the whole run.
std::array<uint8_t, pc::kScreenBytes> save_area{};
int saved_column = 0;
int saved_row = 0;

bool HasTextMemory(uint16_t segment) {
  return segment == kMonoSegment || segment == kColourSegment;
}

}  // namespace

bool EgaPresent() {
  // A query that no EGA BIOS answers leaves BX unchanged, so an answer still equal to the preset
  // means no EGA.
  return pc::screen().EgaInfo(kEgaQuery) != kEgaQuery;
}

int VideoAdapter() {
  if (EgaPresent()) {
    const uint16_t bx = pc::screen().EgaInfo(kEgaQuery);
    // A zero high byte in BX means a colour monitor; any other value counts as monochrome.
    return (bx >> 8) == 0 ? kEgaColour : kEgaMonochrome;
  }
  // Both equipment bits 4 and 5 set means 80 x 25 monochrome; every other value is taken as a
  // colour adapter.
  return (pc::screen().EquipmentList() & kEquipModeMask) == kEquipMono80x25 ? kMonochromeAdapter
                                                                            : kColourAdapter;
}

uint16_t VideoSegment(int kind) {
  switch (kind) {
    case kMonochromeAdapter:
    case kEgaMonochrome:
      return kMonoSegment;
    case kColourAdapter:
    case kEgaColour:
      return kColourSegment;
    default:
      return 0;
  }
}

uint16_t FontHeight() {
  switch (VideoAdapter()) {
    case kColourAdapter:
      return kCgaFontHeight;
    case kMonochromeAdapter:
      return kMdaFontHeight;
    default:
      // The EGA kinds take the height from the BIOS font information.
      return pc::screen().FontInfoHeight();
  }
}

void HideCursor() {
  pc::screen().SetCursorShape(kCursorOff, 0);
}

void ShowCursor() {
  const uint16_t height = FontHeight();
  pc::screen().SetCursorShape(static_cast<uint8_t>(height - 2), static_cast<uint8_t>(height - 1));
}

void SaveScreenOf(int kind) {
  // A kind whose segment is 0 skips the copy, but the cursor position is still saved.
  if (HasTextMemory(VideoSegment(kind))) {
    std::memcpy(save_area.data(), pc::screen().Memory(), save_area.size());
  }
  saved_column = pc::screen().WhereX();
  saved_row = pc::screen().WhereY();
}

void RestoreScreenOf(int kind) {
  if (HasTextMemory(VideoSegment(kind))) {
    std::memcpy(pc::screen().Memory(), save_area.data(), save_area.size());
  }
  // The cursor goes back even when no text was copied.
  pc::screen().GotoXY(saved_column, saved_row);
}

void SaveScreen() {
  SaveScreenOf(VideoAdapter());
}
void RestoreScreen() {
  RestoreScreenOf(VideoAdapter());
}

void ResetScreenSaveForTests() {
  save_area.fill(0);
  saved_column = 0;
  saved_row = 0;
}

}  // namespace dl
