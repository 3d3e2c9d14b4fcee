#include "door/ansi_colour.h"

#include <string>

#include "comm/port_layer.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/text_colour.h"
#include "platform/ascii.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace dl {

namespace {

// ANSI colour parameters in the PC's colour order (PC blue is ANSI 4, PC red ANSI 1, ...).
constexpr int kAnsiForeground[8] = {30, 34, 32, 36, 31, 35, 33, 37};
constexpr int kAnsiBackground[8] = {40, 44, 42, 46, 41, 45, 43, 47};

constexpr int kLastColumn = 80;
constexpr int kLastDoorRow = 24;

// The four ranges of colour numbers: plain, bright, blinking, bright blinking.
int RangeOf(uint8_t colour) {
  return colour / 8;
}

// A caller at plain text, or a local session, gets no colour sequences.
bool SendsColour() {
  return Session().Graphics >= 2 && !Session().Local;
}

void SendSequence(const std::string& parameters, char final) {
  SendRemote(std::string(1, static_cast<char>(pc::ascii::kEscape)) + "[" + parameters + final);
}

// The parameters that take the caller's terminal from the colour in range `from` to colour c.
// Forms that start with a reset carry the background, so a coloured background survives.
std::string ShortestForm(uint8_t c, int from) {
  const std::string f = std::to_string(kAnsiForeground[c % 8]);
  const uint8_t back = Colours().CurrentBack;
  const std::string b = back == 0 ? "" : ";" + std::to_string(kAnsiBackground[back]);
  const int to = RangeOf(c);
  if (to == from) return f;
  switch (to) {
    case 0:
      return "0;" + f + b;
    case 1:
      return from == 0 ? "1;" + f : "0;1;" + f + b;
    case 2:
      return from == 0 ? "5;" + f : "0;5;" + f + b;
    default:
      if (from == 0) return "1;5;" + f;
      if (from == 1) return "5;" + f;
      return "1;" + f;
  }
}

}  // namespace

ColourState& Colours() {
  static ColourState state;
  return state;
}

void SetLocalColour(uint8_t colour) {
  if (Session().ColourOn) TextColour(colour);
  Colours().LocalFore = colour;
}

void SetLocalBackground(uint8_t background) {
  if (Session().ColourOn) TextBackground(background);
  Colours().LocalBack = background;
}

void SetColour(uint8_t colour) {
  ColourState& state = Colours();
  if (colour > kLastColour || colour == state.CurrentFore || !state.ColourOutputOn) return;
  SetLocalColour(colour);
  const uint8_t old = state.CurrentFore;
  state.CurrentFore = colour;
  if (!SendsColour()) return;
  if (colour == 7 && state.CurrentBack == 0) {
    SendSequence("0", 'm');
    return;
  }
  SendSequence(ShortestForm(colour, RangeOf(old)), 'm');
}

void SetBackground(uint8_t background) {
  ColourState& state = Colours();
  if (background > kLastBackground || background == state.CurrentBack || !state.ColourOutputOn) {
    return;
  }
  SetLocalBackground(background);
  state.CurrentBack = background;
  if (!SendsColour()) return;
  if (state.CurrentFore == 7 && background == 0) {
    SendSequence("0", 'm');
  } else {
    SendSequence(std::to_string(kAnsiBackground[background]), 'm');
  }
}

void MoveCursor(int16_t col, int16_t row) {
  const int c = col < 1 ? 1 : col > kLastColumn ? kLastColumn : col;
  const int r = row < 1 ? 1 : row > kLastDoorRow ? kLastDoorRow : row;
  pc::screen().GotoXY(c, r);
  DoorOutput().LinesSincePause = static_cast<int16_t>(r);
  // Positions go to every caller, plain text included: the report is laid out with them.
  if (!Session().Local) SendSequence(std::to_string(r) + ";" + std::to_string(c), 'f');
}

}  // namespace dl
