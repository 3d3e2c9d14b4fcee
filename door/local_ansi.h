// The local ANSI interpreter: writes text to the current local window, carrying out cursor,
// erase and colour sequences. Two writers share the executor and keep separate state.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/counted_string.h"

namespace dl {

struct AnsiState {
  bool in_sequence = false;
  bool just_after_esc = false;
  Text collected;  // what came after the ESC, "[" first
  bool bold = false;
  bool blink = false;
  bool reset_seen = false;     // SGR 0 in the current sequence
  bool any_attribute = false;  // 0, 2, 5, 30-37 or 40-47 in the current sequence
  bool foreground_given = false;
  bool background_given = false;
  uint16_t colour_index = 0;  // ANSI index of the last foreground, 0-7
  uint8_t saved_column = 0;
  uint8_t saved_row = 0;
};

// The local copy of all door output; its sequence state carries over from call to call.
void EchoWrite(std::string_view text);
// Sysop and installer screens: starts clean and understands the local colour codes.
void ScreenWrite(std::string_view text);
void ResetEcho();

// The writer itself, on the given state; local_colour_codes adds the backtick codes.
void AnsiWrite(AnsiState& state, std::string_view text, bool local_colour_codes);

// Carries out one finished sequence ("[", parameters, final character) on the local screen.
void ExecuteSequence(AnsiState& state, std::string_view collected);
// One parameter of an "m" or "J" sequence.
void ApplyAttribute(AnsiState& state, int parameter);

}  // namespace dl
