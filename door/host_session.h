// The host game's session file INFO.<node> in the current directory: who plays, on which port
// and at which speed, the minutes left and the caller's terminal level.
#pragma once

#include <cstdint>
#include <string>

#include "door/host_session_values.h"

namespace dl {

// The current player's trader number (1-based), from line 17 of the session file.
int16_t& PlayerNumber();

// "INFO." and the session's node number.
std::string HostSessionFileName();

// Reads INFO.<node> into Session() and PlayerNumber() and sets the colour output from the
// terminal level. Ends the program when the file is missing (exit code 0, after its message)
// or holds a bad number (run-time error 106).
void ReadHostSessionFile();

}  // namespace dl
