/*
 * Chooses the row where output continues after the program leaves, and the ANSI text that takes
 * the cursor there. The chosen row is the one below the window's lowest non-blank row, or below
 * the cursor, whichever is lower.
 */
#include "platform/console_exit.h"

#include <algorithm>

namespace pc {

namespace {

constexpr uint8_t kNul = 0x00;
constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kNoBreakSpace = 0xFF;  // code page 437's blank at 255

bool BlankRow(const uint8_t* memory, int row, int left, int right) {
  for (int col = left; col <= right; ++col) {
    const uint8_t ch = memory[CellOffset(col, row)];
    // NUL, space and 255 all count as blank.
    if (ch != kNul && ch != kSpace && ch != kNoBreakSpace) return false;
  }
  return true;
}

}  // namespace

int ExitRow(const uint8_t* memory, const Window& window, int cursor_col, int cursor_row) {
  // A window that is entirely blank yields its top row.
  int below_words = window.top;
  for (int row = window.bottom; row >= window.top; --row) {
    if (!BlankRow(memory, row, window.left, window.right)) {
      below_words = row + 1;
      break;
    }
  }
  // A cursor past column 1 has text on its row, so the next row is used.
  const int below_cursor = cursor_col > 1 ? cursor_row + 1 : cursor_row;
  return std::clamp(std::max(below_words, below_cursor), 1, kScreenRows + 1);
}

std::string ExitPlacement(int row, bool only_25_rows) {
  const int last = kScreenRows;
  if (row <= last) return "\x1b[" + std::to_string(row) + ";1H\x1b[J";
  // A row past the screen clears the last row in place when only 25 rows are available. Otherwise
  // a CR LF at the last row scrolls up one line first.
  if (only_25_rows) return "\x1b[" + std::to_string(last) + ";1H\x1b[2K";
  return "\x1b[" + std::to_string(last) + ";1H\r\n\x1b[J";
}

}  // namespace pc
