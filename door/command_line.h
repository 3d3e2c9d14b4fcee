// The program's command line: the node number and the switches /B (locked speed), /C (port),
// /L (local session) and /P (drop-file directory), read into the session record.
#pragma once

#include <string>
#include <vector>

namespace dl {

// Keeps the program's arguments (without the program name) for ParseCommandLine.
void SetProgramArguments(int argc, char** argv);
void SetProgramArguments(std::vector<std::string> arguments);

// Reads the kept arguments into Session(): NodeNumber, LockedBaud, ComPort, DropPath and the
// pending local flag.
void ParseCommandLine();

// /L was given; the node configuration reader applies it after its file.
bool LocalSwitchPending();

// No arguments kept and no /L pending, as at load (a part of ResetDoorStateForTests).
void ResetCommandLineForTests();

}  // namespace dl
