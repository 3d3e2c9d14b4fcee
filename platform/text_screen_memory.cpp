/*
 * Keeps an 80 x 25 buffer of character and attribute pairs, with a cursor confined to a window,
 * and implements CRT-style teletype output over it. The adapter chosen at construction decides the
 * reported segment, equipment bits, EGA answer and font height. Every output method ends in
 * AfterOutput, which draws at once only when the attached presenter asks to; otherwise drawing
 * waits for a call to Present.
 */
#include "platform/text_screen_memory.h"

#include <strings.h>

#include <algorithm>

#include "platform/ascii.h"
#include "platform/machine.h"
#include "platform/speaker.h"

namespace pc {

namespace {
constexpr uint8_t kBlank = ' ';

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;

// INT 11h bits 4-5: the initial video mode.
constexpr uint16_t kEquipColour80x25 = 0x0020;
constexpr uint16_t kEquipMono80x25 = 0x0030;

// INT 10h/12h BL=10h answers: BH 0 colour / 1 mono monitor, BL 3 = 256K of video memory.
constexpr uint16_t kEgaColourInfo = 0x0003;
constexpr uint16_t kEgaMonoInfo = 0x0103;

constexpr uint16_t kBeepHz = 800;

uint16_t FontHeightOf(Adapter adapter) {
  switch (adapter) {
    case Adapter::kVgaColour:
    case Adapter::kVgaMono:
      return 16;
    case Adapter::kMda:
      return 14;
    case Adapter::kCga:
      return 8;
  }
  // Reached only for a value outside the enum, which falls back to the VGA font height.
  return 16;
}
}  // namespace

Adapter AdapterFromName(const char* name) {
  // A null name, as from an unset variable, and any unknown text both give the colour VGA.
  if (name == nullptr) return Adapter::kVgaColour;
  if (strcasecmp(name, "vga-mono") == 0) return Adapter::kVgaMono;
  if (strcasecmp(name, "cga") == 0) return Adapter::kCga;
  if (strcasecmp(name, "mda") == 0) return Adapter::kMda;
  return Adapter::kVgaColour;
}

MemoryTextScreen::MemoryTextScreen(Adapter adapter) : adapter_(adapter) {
  // attr_ already holds its initial value here, so every cell starts blank in that attribute.
  for (size_t i = 0; i < memory_.size(); i += 2) {
    memory_[i] = kBlank;
    memory_[i + 1] = attr_;
  }
  // The BIOS's two-line underline for the font in use.
  const uint16_t height = FontHeightOf(adapter_);
  cursor_shape_ = static_cast<uint16_t>(((height - 3) << 8) | (height - 2));
}

uint16_t MemoryTextScreen::Segment() {
  return (adapter_ == Adapter::kVgaMono || adapter_ == Adapter::kMda) ? kMonoSegment
                                                                      : kColourSegment;
}

void MemoryTextScreen::SetWindow(const Window& window) {
  // Like the CRT unit: an impossible window is ignored, a good one homes the cursor.
  if (window.left < 1 || window.top < 1 || window.left > window.right ||
      window.top > window.bottom || window.right > kScreenColumns || window.bottom > kScreenRows) {
    return;
  }
  window_ = window;
  col_ = window_.left;
  row_ = window_.top;
}

void MemoryTextScreen::GotoXY(int x, int y) {
  const int col = window_.left + x - 1;
  const int row = window_.top + y - 1;
  // x and y are window-relative: with window left 11, x 5 is absolute column 15. A position
  // outside the window leaves the cursor unchanged.
  if (x < 1 || y < 1 || col > window_.right || row > window_.bottom) return;
  col_ = col;
  row_ = row;
}

void MemoryTextScreen::FillRow(int row, int from_col, int to_col) {
  for (int col = from_col; col <= to_col; ++col) {
    memory_[Offset(col, row)] = kBlank;
    memory_[Offset(col, row) + 1] = attr_;
  }
}

void MemoryTextScreen::ClrScr() {
  for (int row = window_.top; row <= window_.bottom; ++row) {
    FillRow(row, window_.left, window_.right);
  }
  col_ = window_.left;
  row_ = window_.top;
  AfterOutput();
}

void MemoryTextScreen::ClrEol() {
  FillRow(row_, col_, window_.right);
  AfterOutput();
}

void MemoryTextScreen::ScrollUp() {
  // Each cell is two bytes, so a 10-column window moves 20 bytes per row.
  const int width_bytes = (window_.right - window_.left + 1) * 2;
  for (int row = window_.top; row < window_.bottom; ++row) {
    // Rows are copied top to bottom, so each row is read before it is overwritten; the freed
    // bottom row is then blanked in the current attribute.
    std::copy_n(&memory_[Offset(window_.left, row + 1)], width_bytes,
                &memory_[Offset(window_.left, row)]);
  }
  FillRow(window_.bottom, window_.left, window_.right);
}

void MemoryTextScreen::LineFeed() {
  if (row_ < window_.bottom) {
    ++row_;
  } else {
    ScrollUp();
  }
}

void MemoryTextScreen::WriteChar(uint8_t ch) {
  switch (ch) {
    // The bell only plays a tone and stops it, and only if the machine has a speaker. It moves no
    // cursor and returns before AfterOutput, so nothing is redrawn.
    case ascii::kBell:
      if (Speaker* speaker = TheMachine().speaker) {
        speaker->Sound(kBeepHz);
        speaker->NoSound();
      }
      return;
    case ascii::kBackspace:
      // Backspace stops at the window's left edge and erases nothing.
      if (col_ > window_.left) --col_;
      break;
    case ascii::kLineFeed:
      LineFeed();
      break;
    case ascii::kCarriageReturn:
      col_ = window_.left;
      break;
    default:
      memory_[Offset(col_, row_)] = ch;
      memory_[Offset(col_, row_) + 1] = attr_;
      // A character in the rightmost column wraps the cursor to the window's left edge on the next
      // line, scrolling if it was on the bottom row.
      if (col_ < window_.right) {
        ++col_;
      } else {
        col_ = window_.left;
        LineFeed();
      }
      break;
  }
  AfterOutput();
}

void MemoryTextScreen::SetCursorShape(uint8_t start_line, uint8_t end_line) {
  cursor_shape_ = static_cast<uint16_t>((start_line << 8) | end_line);
}

uint16_t MemoryTextScreen::EgaInfo(uint16_t bx_in) {
  switch (adapter_) {
    case Adapter::kVgaColour:
      return kEgaColourInfo;
    case Adapter::kVgaMono:
      return kEgaMonoInfo;
    default:
      return bx_in;  // no EGA BIOS: the call changes nothing
  }
}

uint16_t MemoryTextScreen::FontInfoHeight() {
  return FontHeightOf(adapter_);
}

uint16_t MemoryTextScreen::EquipmentList() {
  return (adapter_ == Adapter::kVgaMono || adapter_ == Adapter::kMda) ? kEquipMono80x25
                                                                      : kEquipColour80x25;
}

void MemoryTextScreen::Present() {
  if (presenter_ == nullptr) return;
  // The font height goes along so the presenter can scale the cursor shape's scan lines.
  presenter_->Draw(memory_.data(), col_, row_, cursor_shape_, FontHeightOf(adapter_));
}

void MemoryTextScreen::AfterOutput() {
  if (presenter_ != nullptr && presenter_->WantsDrawAfterOutput()) Present();
}

}  // namespace pc
