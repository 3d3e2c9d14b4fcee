// The sysop's status line on the bottom row of the local screen, and the flags that say when it
// is drawn. PLACEHOLDER: UpdateStatusLine does nothing yet; the sysop console's owner fills it in.
#pragma once

#include <cstdint>

namespace dl {

struct StatusLineState {
  uint8_t StatusRow = 25;
  bool StatusNeedsRedraw = false;
  // Set at the end of every sysop chat; while set, every local extended key redraws the line.
  bool RefreshStatusOnKey = false;
};

StatusLineState& StatusLine();

// Draws the status line; the time limit may end the run from here.
void UpdateStatusLine();

}  // namespace dl
