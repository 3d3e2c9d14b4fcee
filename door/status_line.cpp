// The status line lives on the local screen only. Its cells are put straight into text memory:
// a teletype write to the last cell of the screen would scroll the whole screen up.
#include "door/status_line.h"

#include <string>
#include <string_view>

#include "door/ansi_colour.h"
#include "door/local_screen.h"
#include "door/session_info.h"
#include "door/watchdog.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/numbers.h"

namespace dl {

namespace {

constexpr uint8_t kNameColour = 14;   // yellow
constexpr uint8_t kTitleColour = 10;  // light green
constexpr uint8_t kClockColour = 15;  // white
constexpr int kCentreColumn = 40;
constexpr int kClockColumn = 70;

// Writes the text from the column on in the current attribute; what passes column 80 is lost.
void PutText(int col, int row, std::string_view text) {
  pc::TextScreen& screen = pc::screen();
  uint8_t* memory = screen.Memory();
  const uint8_t attr = screen.TextAttr();
  for (char c : text) {
    if (col >= 1 && col <= pc::kScreenColumns) {
      const int offset = pc::CellOffset(col, row);
      memory[offset] = static_cast<uint8_t>(c);
      memory[offset + 1] = attr;
    }
    ++col;
  }
}

void DrawFixedParts(int row) {
  const SessionInfo& session = Session();
  PutText(1, row, std::string(pc::kScreenColumns, ' '));
  SetLocalColour(kNameColour);
  PutText(1, row, session.UserFirstName.str() + " " + session.UserLastName.str());
  SetLocalColour(kTitleColour);
  const std::string title = DoorTitle().str() + " - Node " + NumberText(session.NodeNumber);
  PutText(kCentreColumn - static_cast<int>(title.size() / 2), row, title);
}

}  // namespace

StatusLineState& StatusLine() {
  static StatusLineState state;
  return state;
}

CountedString<60>& DoorTitle() {
  static CountedString<60> title(kTitleAtLoad);
  return title;
}

void UpdateStatusLine() {
  pc::TextScreen& screen = pc::screen();
  StatusLineState& status = StatusLine();
  const SessionInfo& session = Session();
  const int column = screen.WhereX();
  const int line = screen.WhereY();
  HideCursor();
  const uint8_t fore = Colours().LocalFore;
  const uint8_t back = Colours().LocalBack;
  SetLocalColour(session.StatusFore);
  SetLocalBackground(session.StatusBack);

  const int row = status.StatusRow;
  if (status.StatusNeedsRedraw) {
    DrawFixedParts(row);
    status.StatusNeedsRedraw = false;
  }

  // The last minute counts down from 60 seconds to 1; the end comes as it would reach 0.
  const Elapsed e = ElapsedTime();
  const int32_t minutes =
      int32_t{session.TimeLeft} - 1 + session.ExtraMinutes - (e.hours * 60 + e.minutes);
  const int32_t seconds = 60 - e.seconds;
  SetLocalColour(kClockColour);
  PutText(kClockColumn, row, NumberText(minutes) + ":" + NumberText(seconds) + "   ");

  CheckTimeLimit();

  SetLocalColour(fore);
  SetLocalBackground(back);
  screen.SetWindow(pc::Window{1, 1, pc::kScreenColumns, row - 1});
  screen.GotoXY(column, line);
  ShowCursor();
}

}  // namespace dl
