// The PC text screen: 80 x 25 cells of character and attribute (the memory at B800h or B000h),
// with the window, cursor and teletype output of the BIOS and the CRT unit, and the BIOS's
// answers about the adapter. Coordinates are 1-based like the CRT unit's.
#pragma once

#include <cstdint>

namespace pc {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;  // 4000

// Where a cell (column and row from 1) starts in text memory: its character, then its attribute.
constexpr int CellOffset(int col, int row) {
  return ((row - 1) * kScreenColumns + (col - 1)) * 2;
}

// The attribute byte of a cell.
namespace text_attr {
constexpr uint8_t kForeground = 0x0F;  // the character's colour
constexpr uint8_t kBright = 0x08;      // the bright half of the foreground colours
constexpr uint8_t kBackground = 0x70;  // the cell's colour, three bits
constexpr uint8_t kBlink = 0x80;       // the character blinks
}  // namespace text_attr

struct Window {
  int left = 1;  // absolute columns and rows, inclusive
  int top = 1;
  int right = kScreenColumns;
  int bottom = kScreenRows;
};

class TextScreen {
 public:
  virtual ~TextScreen() = default;

  // Text memory: a cell's character at CellOffset(col, row), its attribute in the next byte.
  virtual uint8_t* Memory() = 0;
  // Segment of the text memory as the BIOS reports it (B800h colour, B000h monochrome).
  virtual uint16_t Segment() = 0;

  // CRT unit: Window, GotoXY/WhereX/WhereY (relative to the window), TextAttr, ClrScr,
  // ClrEol, and Write of one character with teletype behaviour inside the window:
  // CR, LF (scrolls at the bottom), BS (moves left, no erase), BEL (sounds), wrap at the right.
  virtual void SetWindow(const Window& window) = 0;
  virtual Window GetWindow() = 0;
  virtual void GotoXY(int x, int y) = 0;
  virtual int WhereX() = 0;
  virtual int WhereY() = 0;
  virtual void SetTextAttr(uint8_t attr) = 0;
  virtual uint8_t TextAttr() = 0;
  virtual void ClrScr() = 0;
  virtual void ClrEol() = 0;
  virtual void WriteChar(uint8_t ch) = 0;

  // BIOS video services.
  virtual void SetCursorShape(uint8_t start_line, uint8_t end_line) = 0;  // 10h/01h; CH bit 5 hides
  virtual uint16_t CursorShape() = 0;                                     // CH:CL
  virtual uint16_t EgaInfo(uint16_t bx_in) = 0;  // 10h/12h BL=10h: BX out (unchanged: no EGA)
  virtual uint16_t FontInfoHeight() = 0;         // 10h/1130h BH=0: CX, scan lines per char
  virtual uint16_t EquipmentList() = 0;          // INT 11h: AX

  // Draw what changed on the presenter, if there is one (the platform also does this on idle).
  virtual void Present() = 0;
};

}  // namespace pc
