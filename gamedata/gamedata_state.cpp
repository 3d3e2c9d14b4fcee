/*
 * Puts every piece of game-data state back as at load: the trader record, index and count, the
 * settings, the open mode, the sysop reports and the message writers.
 */
#include "gamedata/gamedata_state.h"

#include "gamedata/error_log.h"
#include "gamedata/game_files.h"
#include "gamedata/messages.h"
#include "gamedata/share_mode.h"
#include "gamedata/trader_file.h"

namespace dl {

void ResetGamedataStateForTests() {
  CurrentTrader() = TraderRecord{};
  TraderIndex() = TraderIndexTable{};
  TraderCount() = 0;
  GameSettings() = GameRecord{};
  SetGameSettingsLoaded(false);
  ResetShareModeForTests();
  ForgetSysopReportsForTests();
  SetMessageWriters(nullptr, nullptr);
}

}  // namespace dl
