// Where the IGM keeps its state, and the one call that puts it back as at load.
//
//   the game in play      bones.h    BONES dice still rolling, for the end to settle
//   RandSeed()            random.h   the one pseudo-random generator
//   the held player       report.h   the player's record while a report borrows CurrentTrader
#pragma once

namespace dl {

// Every part above as at load.
void ResetIgmStateForTests();

}  // namespace dl
