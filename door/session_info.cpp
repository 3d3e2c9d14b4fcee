/*
 * Returns all of the door kit's process-wide state to its load-time values, so each test starts
 * from a fresh session rather than from whatever an earlier test left in these statics.
 */
#include "door/session_info.h"

#include <string>
#include <vector>

#include "door/ansi_colour.h"
#include "door/command_line.h"
#include "door/host_session.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/more_prompt.h"
#include "door/multitasker.h"
#include "door/output.h"
#include "door/status_line.h"
#include "door/sysop_info.h"
#include "door/watchdog.h"
#include "gamedata/messages.h"

namespace dl {

void ResetDoorStateForTests() {
  Session() = SessionInfo{};
  ProgramName() = CountedString<12>{};
  SetProgramArguments(std::vector<std::string>{});
  PlayerNumber() = 0;
  DoorOutput() = OutputState{};
  DoorInput() = InputState{};
  Colours() = ColourState{};
  ResetEcho();
  StatusLine() = StatusLineState{};
  DoorTitle() = kTitleAtLoad;
  Watchdog() = WatchdogState{};
  Multitasking() = MultitaskerFlags{};
  SetIncomingMailCheck(nullptr);
  // With no source set, the information screen's name line stays empty.
  SetPlayerNameSource(nullptr);
  SetMessageWriters(nullptr, nullptr);
}

}  // namespace dl
