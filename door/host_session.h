// The host game's session file INFO.<node> in the current directory: who plays, on which port
// and at which speed, the minutes left and the caller's terminal level.
#pragma once

#include <cstdint>
#include <string>

#include "door/session_start_text.h"

namespace dl {

// The current player's trader number (1-based), from line 17 of the session file.
int16_t& PlayerNumber();

// Lines 17 to 21 of a session file as read; `ended_at_line` is the first line whose number was
// bad (0 when every number read, or the file ended, which leaves the rest 0).
struct HostSessionValues {
  int16_t player_number = 0;
  uint8_t com_port = 0;
  int32_t baud_rate = 0;
  int16_t time_left = 0;
  uint8_t graphics = 0;
  StartupTextFile::NumberResult failure = StartupTextFile::NumberResult::kRead;
  int failed_line = 0;
};

// Reads the 21 lines of a session file from an open text file.
HostSessionValues ReadHostSessionValues(StartupTextFile& file);

// "INFO." and the session's node number.
std::string HostSessionFileName();

// Reads INFO.<node> into Session() and PlayerNumber() and sets the colour output from the
// terminal level. Ends the program when the file is missing (exit code 0, after its message)
// or holds a bad number (run-time error 106).
void ReadHostSessionFile();

}  // namespace dl
