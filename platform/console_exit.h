// Where the shell's prompt goes when a program leaves the console: just below the program's last
// words, as at a DOS prompt, with whatever lies under that (the status row) cleared away.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace pc {

// The row (from 1; kScreenRows + 1 is the line below the screen) for the prompt: the row after the
// last one of the window holding anything but blanks, or the cursor's row when that is lower (the
// row after it when the cursor stands past the start of its line). Rows outside the window (the
// status row) do not count: they make way.
int ExitRow(const uint8_t* memory, const Window& window, int cursor_col, int cursor_row);

// The bytes that put the terminal's cursor at the start of that row and clear the screen below
// it. The line below the screen is reached by a line end, except on a terminal of only 25 rows,
// where the last row is cleared instead so that the top row (often the message that says why the
// program stopped) does not scroll away.
std::string ExitPlacement(int row, bool only_25_rows);

}  // namespace pc
