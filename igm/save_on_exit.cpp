#include "comm/port_layer.h"
#include "door/host_session.h"
#include "door/output.h"
#include "door/session_info.h"
#include "gamedata/trader_file.h"
#include "igm/bones.h"
#include "igm/docklog_flow.h"
#include "igm/report.h"
#include "platform/halt.h"

namespace dl {

void SaveOnExit() {
  PrintLn("");
  // A report of another trader may be on screen: the player's own values go back, not that
  // trader's.
  ReturnBorrowedTrader();
  // A hang-up during the dice must not keep a stake that the dice would have taken.
  SettleUnfinishedGame();
  // A save that fails here ends the program from inside this procedure; pc::Halt carries on
  // with the rest of the chain and never runs this procedure a second time.
  SaveTrader(PlayerNumber());
  if (!Session().Local) ShutdownPort();
}

void InstallSaveOnExit() {
  pc::AddExitProc(SaveOnExit);
}

}  // namespace dl
