#include "platform/console_render.h"

#include <algorithm>
#include <cstring>

#include "platform/console_cp437.h"
#include "platform/text_screen.h"

namespace pc {

namespace {

// PC colour order (blue first) to ANSI colour order (red first).
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t kCursorOffBit = 0x20;  // bit 5 of the start line hides the cursor

// Cursor styles as DECSCUSR numbers, with 0 for hidden.
constexpr int kCursorHidden = 0;
constexpr int kCursorBlinkingBlock = 1;
constexpr int kCursorBlinkingUnderline = 3;

void AppendCursorPosition(std::string& out, int col, int row) {
  out += "\x1b[";
  out += std::to_string(row);
  out += ';';
  out += std::to_string(col);
  out += 'H';
}

int CursorStyle(uint16_t shape, uint16_t font_height) {
  const int start = shape >> 8;
  if ((start & kCursorOffBit) != 0) return kCursorHidden;
  // A cursor that starts in the lower half of the cell is the usual underline.
  return start * 2 >= font_height ? kCursorBlinkingUnderline : kCursorBlinkingBlock;
}

}  // namespace

int ScreenRowOffset(int terminal_rows) {
  return terminal_rows > 0 && terminal_rows < kScreenRows ? kScreenRows - terminal_rows : 0;
}

void ConsoleRenderer::SetTerminalRows(int rows) {
  const int offset = ScreenRowOffset(rows);
  if (offset == row_offset_) return;
  row_offset_ = offset;
  drawn_ = false;
}

std::string SgrForAttribute(uint8_t attr) {
  std::string out = "\x1b[0;";
  if ((attr & text_attr::kBlink) != 0) out += "5;";
  const int fore = attr & 0x07;
  out += std::to_string(((attr & text_attr::kBright) != 0 ? 90 : 30) + kAnsiOfPc[fore]);
  out += ';';
  out += std::to_string(40 + kAnsiOfPc[(attr >> 4) & 0x07]);
  out += 'm';
  return out;
}

std::string ConsoleRenderer::Render(const uint8_t* memory, int cursor_col, int cursor_row,
                                    uint16_t cursor_shape, uint16_t font_height) {
  const int style = CursorStyle(cursor_shape, font_height);
  // The usual case at an idle pause: nothing changed at all.
  if (drawn_ && cursor_col == last_col_ && cursor_row == last_row_ && style == last_cursor_style_ &&
      std::memcmp(last_.data(), memory, kScreenBytes) == 0) {
    return {};
  }
  std::string out;
  const bool whole = !drawn_;
  if (whole) out += "\x1b[?7l\x1b[0m\x1b[2J";  // no wrapping at the last column
  int attr_on = -1;
  int at_col = 0;
  int at_row = 0;
  for (int row = 1 + row_offset_; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenColumns; ++col) {
      const int offset = CellOffset(col, row);
      const uint8_t ch = memory[offset];
      const uint8_t attr = memory[offset + 1];
      if (!whole && last_[offset] == ch && last_[offset + 1] == attr) continue;
      if (at_row != row || at_col != col) AppendCursorPosition(out, col, row - row_offset_);
      if (attr_on != attr) {
        out += SgrForAttribute(attr);
        attr_on = attr;
      }
      out += Cp437ToUtf8(ch);
      at_col = col + 1;
      at_row = row;
    }
  }
  std::memcpy(last_.data(), memory, kScreenBytes);
  drawn_ = true;

  if (!out.empty() || cursor_col != last_col_ || cursor_row != last_row_) {
    // A cursor in a row the terminal leaves out waits on its top row.
    AppendCursorPosition(out, cursor_col, std::max(1, cursor_row - row_offset_));
    last_col_ = cursor_col;
    last_row_ = cursor_row;
  }
  if (style != last_cursor_style_) {
    if (style == kCursorHidden) {
      out += "\x1b[?25l";
    } else {
      out += "\x1b[";
      out += std::to_string(style);
      out += " q\x1b[?25h";
    }
    last_cursor_style_ = style;
  }
  return out;
}

}  // namespace pc
