// Turns the text screen into terminal output: code page 437 as UTF-8, attributes as SGR colours,
// only the cells that changed since the last frame, then the cursor and its shape.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/text_screen.h"

namespace pc {

// The SGR sequence for a PC attribute: "ESC[0;" [blink "5;"] foreground ";" background "m",
// foreground 30-37 or the bright 90-97, background 40-47.
std::string SgrForAttribute(uint8_t attr);

// How many rows of the top of the screen a terminal of fewer rows than the screen leaves out, so
// that the last row (the sysop's status line) is always its last row: the door's window gives
// up its top rows. 0 for a terminal of the screen's rows or more, or one that does not say.
int ScreenRowOffset(int terminal_rows);

class ConsoleRenderer {
 public:
  // The terminal's rows (0: unknown, taken as enough); a new offset draws the next frame whole.
  void SetTerminalRows(int rows);
  // The bytes that bring the terminal from the last frame to this one (everything the first time).
  // cursor_col and cursor_row are absolute, from 1, on the screen (not the terminal).
  std::string Render(const uint8_t* memory, int cursor_col, int cursor_row, uint16_t cursor_shape,
                     uint16_t font_height);
  // Forgets what the terminal shows, so that the next frame is drawn whole.
  void Invalidate() { drawn_ = false; }

 private:
  std::array<uint8_t, kScreenBytes> last_{};
  bool drawn_ = false;
  int last_col_ = 0;
  int last_row_ = 0;
  int last_cursor_style_ = -1;
  int row_offset_ = 0;
};

// What puts the terminal back as it was found: colours, cursor, shape, wrapping. The screen is
// kept; where the cursor goes afterwards is the exit placement's business (console_exit.h).
constexpr char kConsoleResetModes[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?7h";

}  // namespace pc
