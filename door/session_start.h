// The door's start-up: one StartSession that builds the session record from the defaults, the
// command line, NODE<n>.DAT and INFO.<node>, opens the caller's port and readies the screens.
#pragma once

namespace dl {

// Run once by the main flow after ProgramName() is stored and before any output. Returns with
// Session() complete and the port open (unless the session is local), or ends the program.
void StartSession();

// From here on the port layer works with the session record's port fields, not its own
// settings; StartSession does it first.
void HandSessionToPortLayer();

// Opens the session's port at the locked speed, else the reported one, and marks it opened.
// Answers the port layer's open result (start-up only looks at it for a FOSSIL).
bool OpenSessionPort();

}  // namespace dl
