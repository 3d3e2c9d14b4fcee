// Whether the system itself uses a serial device that no setting asked the door to take: the
// kernel's console, or the terminal a login runs on (a getty, a shell). Such a device is never
// driven by default.
#pragma once

#include <string>

namespace pc {

// The use that keeps the device from the door ("the system console", "the terminal of a login
// (agetty, process 412)"), or empty when the system does not use it (or it does not exist).
// proc_root is /proc but for tests.
std::string SystemUseOfDevice(const std::string& device, const std::string& proc_root = "/proc");

}  // namespace pc
