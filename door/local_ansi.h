// The local ANSI interpreter: writes text to the current local window, carrying out cursor,
// erase and colour sequences. Two writers, each a parser and a screen executor of its own.
#pragma once

#include <string_view>

#include "door/ansi_parser.h"
#include "door/ansi_screen.h"

namespace dl {

// One writer: its parser's unfinished sequence and its executor's colour state.
struct AnsiState {
  AnsiParser parser;
  ScreenAnsiExecutor screen;
};

// The local copy of all door output; its sequence state carries over from call to call.
void EchoWrite(std::string_view text);
// Sysop and installer screens: starts clean and understands the local colour codes.
void ScreenWrite(std::string_view text);
void ResetEcho();

// The writer itself, on the given state; local_colour_codes adds the backtick codes.
void AnsiWrite(AnsiState& state, std::string_view text, bool local_colour_codes);

}  // namespace dl
