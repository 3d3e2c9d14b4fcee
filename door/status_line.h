// The sysop's status line on the bottom row of the local screen, the flags that say when it is
// drawn, and the door's title that it shows.
#pragma once

#include <cstdint>

#include "util/counted_string.h"

namespace dl {

struct StatusLineState {
  uint8_t StatusRow = 25;
  bool StatusNeedsRedraw = false;
  // Set at the end of every sysop chat; while set, every local extended key redraws the line.
  bool RefreshStatusOnKey = false;
};

StatusLineState& StatusLine();

// The title on the status line and the information screen; the IGM names itself after start-up.
inline constexpr const char* kTitleAtLoad = "VESK IGM";
CountedString<60>& DoorTitle();

// Draws the status line: caller and title once, the minutes and seconds left every time. The
// time limit may end the run from here.
void UpdateStatusLine();

}  // namespace dl
