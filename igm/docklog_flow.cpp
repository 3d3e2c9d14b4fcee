/*
 * Runs DOCKLOG from start-up to goodbye in a fixed order: the player is loaded before the index
 * build saves that record back, and the menu runs last. A halt during the loads comes before
 * InstallSaveOnExit.
 */
#include "igm/docklog_flow.h"

#include "door/host_session.h"
#include "door/multitasker.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/session_start.h"
#include "door/status_line.h"
#include "door/sysop_info.h"
#include "gamedata/game_files.h"
#include "gamedata/trader_file.h"
#include "igm/loader_messages.h"
#include "igm/main_menu.h"
#include "igm/missing_game.h"
#include "igm/random.h"
#include "mail/incoming_mail.h"
#include "platform/halt.h"

namespace dl {

void RunDocklog() {
  // The name is read anew at each call, so a rename in the menu shows up wherever the name is
  // asked for.
  SetPlayerNameSource([] { return CurrentTrader().Name().str(); });
  DetectMultitasker();
  ProgramName() = kDocklogProgramName;
  StartSession();
  DoorTitle() = kDocklogTitle;
  RouteLoaderMessages();
  LoadTrader(PlayerNumber());
  LoadShipFile();
  InstallMailCheck();  // the missing-GAME.DAT screen reads mail at its pauses
  if (LoadGameSettings() == GameLoad::kMissing) ShowMissingGameScreen();
  BuildTraderIndex(PlayerNumber());
  ScanPlanetFile();
  DoorOutput().PagingOn = true;
  InstallSaveOnExit();
  Randomize();
  MainMenu();
  ClearScreen();
  PrintLn("`\\`\\  `9Goodbye, my friend.");
  pc::Halt(0);
}

}  // namespace dl
