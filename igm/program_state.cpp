/*
 * Clears exit procedures, then resets IGM, door, comm and game-data state so each test session
 * starts fresh.
 */
#include "igm/program_state.h"

#include "comm/comm_state.h"
#include "door/door_state.h"
#include "gamedata/gamedata_state.h"
#include "igm/igm_state.h"
#include "platform/halt.h"

namespace dl {

void ResetProgramStateForTests() {
  pc::ClearExitProcsForTests();
  ResetIgmStateForTests();
  ResetDoorStateForTests();
  ResetCommStateForTests();
  ResetGamedataStateForTests();
}

}  // namespace dl
