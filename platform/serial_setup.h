// The real machine's serial configuration: the line of each COM port from PC_COM1..PC_COM4 and
// whether a FOSSIL driver is loaded (PC_FOSSIL=1).
#pragma once

#include <memory>
#include <string>

#include "platform/line_backend.h"

namespace pc {

// Opens the line of COM port 1-4 as its variable says; a text that is not understood gives a
// line without carrier, and a note to the sysop. So does an unset variable whose default serial
// device the system uses itself (the kernel's console, a login's terminal).
std::unique_ptr<LineBackend> OpenComLine(int port);

// What the sysop is told when an unset PC_COM<port> would have driven such a device.
std::string UnsetLineRefusal(int port, const std::string& device, const std::string& use);

bool FossilLoadedFromEnvironment();

// True when a variable puts a COM line on standard input or output ("stdio" with any options,
// "fd:0", "fd:1"): the local console must then keep off them.
bool ComLineOnStdio();

}  // namespace pc
