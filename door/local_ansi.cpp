#include "door/local_ansi.h"

#include "platform/machine.h"

namespace dl {

namespace {

AnsiState echo_state;
AnsiState screen_state;

// A writer starts clean: no sequence begun, no bold or blink from an earlier one.
void ResetWriter(AnsiState& state) {
  state.parser.Reset();
  state.screen.SequenceAbandoned();
}

}  // namespace

void AnsiWrite(AnsiState& state, std::string_view text, bool local_colour_codes) {
  if (pc::TheMachine().screen == nullptr) return;
  state.parser.Feed(text, local_colour_codes, state.screen);
}

void EchoWrite(std::string_view text) {
  AnsiWrite(echo_state, text, false);
}

void ScreenWrite(std::string_view text) {
  ResetWriter(screen_state);
  AnsiWrite(screen_state, text, true);
}

void ResetEcho() {
  ResetWriter(echo_state);
}

}  // namespace dl
