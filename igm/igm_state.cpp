/*
 * Puts the BONES game, the random seed and the held player back.
 */
#include "igm/igm_state.h"

#include "igm/bones.h"
#include "igm/random.h"
#include "igm/report.h"

namespace dl {

void ResetIgmStateForTests() {
  ResetGameInPlayForTests();
  RandSeed() = 0;
  ResetHeldPlayerForTests();
}

}  // namespace dl
