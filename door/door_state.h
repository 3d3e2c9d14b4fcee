// Where the door kit keeps its state, and the one call that puts all of it back as at load.
//
//   Session(), ProgramName()      session_info.h    the session record; the program's DOS name
//   SetProgramArguments           command_line.h    the kept arguments and the pending /L
//   PlayerNumber()                host_session.h    the player's record number from INFO.<node>
//   DoorOutput()                  output.h          echo, paging and the line count of the pause
//   DoorInput()                   key_input.h       the pushed-back key and stacked commands
//   Colours()                     ansi_colour.h     the colours sent and whether they are sent
//   EchoWrite                     local_ansi.h      the echo's unfinished sequence and colours
//                                                   (ScreenWrite's writer starts clean each call)
//   SaveScreen                    local_screen.h    the one save area of the sysop's screens
//   InitSysopKeys                 sysop_keys.h      the sysop's hot-key table
//   StatusLine(), DoorTitle()     status_line.h     the status line and the title it shows
//   Watchdog()                    watchdog.h        the inactivity and time-limit watch
//   Multitasking()                multitasker.h     which multitasker the door runs under
//   SetIncomingMailCheck          more_prompt.h     the hooks the programs above install
//   SetPlayerNameSource           sysop_info.h
#pragma once

namespace dl {

// Every part above as at load, the hooks taken back: a test process runs many sessions, each
// from the start.
void ResetDoorStateForTests();

}  // namespace dl
