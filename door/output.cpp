#include "door/output.h"

#include <string>

#include "comm/port_layer.h"
#include "door/ansi_colour.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/more_prompt.h"
#include "door/session_info.h"
#include "platform/ascii.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/clock_time.h"
#include "util/colour_codes.h"
#include "util/colour_text.h"

namespace dl {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// ED 2 then CUP: terminals of the VT family clear without moving the cursor, so the home is
// sent as well (ANSI-BBS terminals home on the clear already).
constexpr std::string_view kClearSequence = "\x1b[2J\x1b[H";
constexpr std::string_view kAutoPrompt = "  `9[`!MORE`9]";
constexpr int kAutoPromptWidth = 8;
constexpr int32_t kShortWaitCs = 1;
constexpr int32_t kLongWaitCs = 40;
constexpr int32_t kSpinStepCs = 10;

void CarryOutCode(std::string_view text, size_t& i) {
  const char code = text[i];
  if (const int colour = ColourOfCode(code); colour >= 0) {
    SetColour(static_cast<uint8_t>(colour));
    return;
  }
  switch (code) {
    case kBackgroundCode:
      // The background digit is consumed whatever it is; only 0 to 7 change anything.
      if (i + 1 < text.size()) {
        ++i;
        if (text[i] >= '0' && text[i] <= kLastDoorBackgroundDigit) {
          SetBackground(static_cast<uint8_t>(text[i] - '0'));
        }
      }
      return;
    case ';':
      DoorOutput().LinesSincePause = 1;
      return;
    case '\\':
      WriteRawLn("");
      return;
    case '~':
      WriteRaw("`");
      return;
    case 's':
      SpinCursor();
      return;
    case 'k':
      MorePrompt();
      return;
    case 'w':
    case 'W':
      WaitCentiseconds(kShortWaitCs);
      return;
    case 'l':
    case 'L':
      WaitCentiseconds(kLongWaitCs);
      return;
    case 'c':
      ClearScreen();
      WriteRawLn("");
      WriteRawLn("");
      return;
    default:
      return;
  }
}

}  // namespace

OutputState& DoorOutput() {
  static OutputState state;
  return state;
}

void Print(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kCodeMark) {
      WriteRaw(text.substr(i, 1));
      continue;
    }
    // A backtick at the very end has no code character and is dropped.
    if (i + 1 >= text.size()) return;
    ++i;
    CarryOutCode(text, i);
  }
}

void PrintLn(std::string_view text) {
  Print(text);
  WriteRawLn("");
}

void WriteLocal(std::string_view text) {
  if (DoorOutput().EchoOn) {
    EchoWrite(text);
    return;
  }
  pc::TextScreen& screen = pc::screen();
  for (char c : text) screen.WriteChar(static_cast<uint8_t>(c));
}

void WriteRaw(std::string_view text) {
  if (!Session().Local) SendRemote(text);
  WriteLocal(text);
}

void WriteRawLn(std::string_view text) {
  std::string line(text);
  line += kLineEnd;
  if (!Session().Local) SendRemote(line);
  WriteLocal(line);
  OutputState& out = DoorOutput();
  ++out.LinesSincePause;
  if (out.LinesSincePause > kLinesPerPause) {
    out.LinesSincePause = 1;
    if (out.PagingOn) AutoMorePrompt();
  }
}

void ClearScreen() {
  // Sent whatever the caller's graphics level: plain-text terminals mostly honour it too.
  if (!Session().Local) SendRemote(kClearSequence);
  pc::screen().ClrScr();
  DoorOutput().LinesSincePause = 1;
}

void AutoMorePrompt() {
  const uint8_t fore = Colours().CurrentFore;
  SetColour(2);
  Print(kAutoPrompt);
  GetKey();
  // The caller's prompt stays until later output covers it; the local one is wiped.
  const std::string back(kAutoPromptWidth, static_cast<char>(pc::ascii::kBackspace));
  WriteRaw(back);
  WriteLocal(std::string(kAutoPromptWidth, ' ') + back);
  SetColour(fore);
}

void SpinCursor() {
  for (std::string_view frame : {"`%-", "`%/", "`%|", "`%\\"}) {
    Print(frame);
    WaitCentiseconds(kSpinStepCs);
    Print("\b");
  }
  Print(" \b");
}

}  // namespace dl
