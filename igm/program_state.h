// The state of the whole DOCKLOG program, every room's, put back as at load in one call.
#pragma once

namespace dl {

// The IGM's, the door's, the comm and the game-data rooms' state as at load, and no exit
// procedure installed: a test process runs many sessions, each as a new program. (The mail
// room keeps nothing between calls.)
void ResetProgramStateForTests();

}  // namespace dl
