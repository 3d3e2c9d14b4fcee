/*
 * Puts every part of the door kit's state back as at load, so that one test process can run many
 * sessions, each from the start. The one function gives each accessor's state a fresh default
 * value and calls the reset helpers of the parts that keep their state private.
 */
#include "door/door_state.h"

#include <string>
#include <vector>

#include "door/ansi_colour.h"
#include "door/command_line.h"
#include "door/host_session.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/local_screen.h"
#include "door/more_prompt.h"
#include "door/multitasker.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/status_line.h"
#include "door/sysop_info.h"
#include "door/sysop_keys.h"
#include "door/watchdog.h"

namespace dl {

void ResetDoorStateForTests() {
  Session() = SessionInfo{};
  ProgramName() = CountedString<12>{};
  ResetCommandLineForTests();
  PlayerNumber() = 0;
  DoorOutput() = OutputState{};
  DoorInput() = InputState{};
  Colours() = ColourState{};
  ResetEcho();
  ResetScreenSaveForTests();
  ClearSysopKeysForTests();
  StatusLine() = StatusLineState{};
  // The title goes back to kTitleAtLoad, not to an empty one.
  DoorTitle() = kTitleAtLoad;
  Watchdog() = WatchdogState{};
  Multitasking() = MultitaskerFlags{};
  // The two hooks installed by the programs above are taken back here too.
  SetIncomingMailCheck(nullptr);
  SetPlayerNameSource(nullptr);
}

}  // namespace dl
