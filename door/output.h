// The one path of door output: colour-code texts interpreted and sent byte by byte to the caller
// and, at the same time, shown in the local door window; the line count behind the automatic pause.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

// Line ends written since the last reset; the 24th brings the automatic pause.
constexpr int16_t kLinesPerPause = 23;

struct OutputState {
  int16_t LinesSincePause = 1;
  bool PagingOn = false;  // the main flow turns it on once its files are loaded
  bool EchoOn = false;    // start-up turns it on last: local copies go through EchoWrite
};

OutputState& DoorOutput();

// Interprets the colour codes; every other character goes on by itself through WriteRaw.
void Print(std::string_view text);
void PrintLn(std::string_view text);
// No interpretation: to the caller unless the session is local, and to the local window.
void WriteRaw(std::string_view text);
// The text and a line end, counted for the automatic pause.
void WriteRawLn(std::string_view text);
// The local door window only: through the echo writer once it is on, else as plain characters.
void WriteLocal(std::string_view text);
void ClearScreen();
// The pause after a screenful: a MORE prompt, a key, and the caller's cursor back where it was.
void AutoMorePrompt();
// A white character turning for about 0.4 seconds, then wiped.
void SpinCursor();

}  // namespace dl
