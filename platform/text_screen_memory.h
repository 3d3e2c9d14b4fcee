// The text screen kept in memory: the 4000 bytes at B800h (or B000h), the CRT unit's window,
// cursor and teletype output, and the BIOS answers of the adapter it plays.
#pragma once

#include <array>
#include <cstdint>

#include "platform/text_screen.h"

namespace pc {

// The adapter the BIOS describes. A VGA with a colour monitor is what the programs expect to
// find; the others are there for tests and for PC_ADAPTER.
enum class Adapter {
  kVgaColour,  // EGA BIOS present, colour monitor, text at B800h, 16-line font
  kVgaMono,    // EGA BIOS present, monochrome monitor, text at B000h
  kCga,        // no EGA BIOS, equipment list says 80 x 25 colour
  kMda,        // no EGA BIOS, equipment list says 80 x 25 monochrome
};

// Reads "vga", "vga-mono", "cga" or "mda" (any case); anything else is the colour VGA.
Adapter AdapterFromName(const char* name);

// Whatever shows the screen somewhere: gets the memory, the cursor and its shape to draw.
class ScreenPresenter {
 public:
  virtual ~ScreenPresenter() = default;
  // cursor_col and cursor_row are absolute, from 1.
  virtual void Draw(const uint8_t* memory, int cursor_col, int cursor_row, uint16_t cursor_shape,
                    uint16_t font_height) = 0;
  // Output went to the screen; a presenter may draw now or wait for the next idle pause.
  virtual bool WantsDrawAfterOutput() = 0;
};

class MemoryTextScreen final : public TextScreen {
 public:
  explicit MemoryTextScreen(Adapter adapter = Adapter::kVgaColour);

  // Headless until a presenter is attached; the presenter must outlive the screen or be detached.
  void SetPresenter(ScreenPresenter* presenter) { presenter_ = presenter; }

  uint8_t* Memory() override { return memory_.data(); }
  uint16_t Segment() override;

  void SetWindow(const Window& window) override;
  Window GetWindow() override { return window_; }
  void GotoXY(int x, int y) override;
  int WhereX() override { return col_ - window_.left + 1; }
  int WhereY() override { return row_ - window_.top + 1; }
  void SetTextAttr(uint8_t attr) override { attr_ = attr; }
  uint8_t TextAttr() override { return attr_; }
  void ClrScr() override;
  void ClrEol() override;
  void WriteChar(uint8_t ch) override;

  void SetCursorShape(uint8_t start_line, uint8_t end_line) override;
  uint16_t CursorShape() override { return cursor_shape_; }
  uint16_t EgaInfo(uint16_t bx_in) override;
  uint16_t FontInfoHeight() override;
  uint16_t EquipmentList() override;

  void Present() override;

  // For tests and presenters: the character and attribute at an absolute cell (from 1).
  uint8_t CharAt(int col, int row) const { return memory_[Offset(col, row)]; }
  uint8_t AttrAt(int col, int row) const { return memory_[Offset(col, row) + 1]; }

 private:
  static int Offset(int col, int row) { return CellOffset(col, row); }
  void FillRow(int row, int from_col, int to_col);
  void ScrollUp();
  void LineFeed();
  void AfterOutput();

  Adapter adapter_;
  std::array<uint8_t, kScreenBytes> memory_{};
  Window window_{};
  int col_ = 1;  // absolute cursor position, always inside the window
  int row_ = 1;
  uint8_t attr_ = 0x07;
  uint16_t cursor_shape_ = 0;
  ScreenPresenter* presenter_ = nullptr;
};

}  // namespace pc
