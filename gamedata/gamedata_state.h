// Where the game-data room keeps its state, and the one call that puts all of it back as at load.
//
//   CurrentTrader(), TraderIndex(), TraderCount()   trader_file.h   the player's record, the index
//   GameSettings(), GameSettingsLoaded()            game_files.h    GAME.DAT's record
//   CurrentOpenMode(), LastDosError()               share_mode.h    the next open's mode
//   ReportToSysopOnce                               error_log.h     the failures told this run
//   SetMessageWriters                               messages.h      where start-up's lines go
//
// The error guard's start time is set afresh by every guarded step before it is read.
#pragma once

namespace dl {

// Every part above as at load, the message writers taken back.
void ResetGamedataStateForTests();

}  // namespace dl
