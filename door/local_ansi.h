// The local ANSI interpreter: writes text to the current local window, carrying out cursor,
// erase and colour sequences. Two writers share the executor and keep separate state.
#pragma once

#include <string_view>

namespace dl {

// The local copy of all door output; its sequence state carries over from call to call.
void EchoWrite(std::string_view text);
// Sysop and installer screens: starts clean and understands the local colour codes.
void ScreenWrite(std::string_view text);
void ResetEcho();

}  // namespace dl
