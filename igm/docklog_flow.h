// The DOCKLOG program's own flow: start-up after the door kit, the loads, the exit procedure
// that writes the player back however the program ends, the menu and the goodbye.
#pragma once

namespace dl {

// The program's DOS file name; start-up finds the program's directory with it.
constexpr const char* kDocklogProgramName = "DOCKLOG.EXE";
// The title the sysop's status line shows once start-up is done.
constexpr const char* kDocklogTitle = "VESK IGM: Docklog";

// Start-up, the menu and the end of the program. Does not return: the program ends with
// exit code 0 through the exit procedures, or earlier through a loader's own end.
[[noreturn]] void RunDocklog();

// The exit procedure: ends the line being written, writes the player's own record back
// (never another trader's that a report has borrowed) and releases the port without
// lowering DTR. pc::Halt runs it once.
void SaveOnExit();

// Installs SaveOnExit in the chain of exit procedures.
void InstallSaveOnExit();

}  // namespace dl
