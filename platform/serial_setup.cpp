/*
 * Builds each COM port's line from its PC_COM<n> variable. The text is parsed; a failure, or an
 * unset default that names a device the system uses, gives a DeadLine and a note to the sysop. A
 * good setting goes to OpenLine. The same variables also tell whether a line sits on standard
 * input or output, and PC_FOSSIL must be exactly "1".
 */
#include "platform/serial_setup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/line_config.h"
#include "platform/line_fd.h"
#include "platform/serial_device_use.h"
#include "platform/sysop_notes.h"

namespace pc {

std::unique_ptr<LineBackend> OpenComLine(int port) {
  // A caller who hangs up must read as a lost carrier, not end the program by a signal.
  signal(SIGPIPE, SIG_IGN);
  const std::string name = "PC_COM" + std::to_string(port);
  const char* value = std::getenv(name.c_str());
  // The variable's value, which may be null, and whether standard input is a terminal both go to
  // LineTextForPort.
  const std::string text = LineTextForPort(port, value, isatty(STDIN_FILENO));
  const std::optional<LineSetting> setting = ParseLineSetting(text);
  if (!setting) {
    TellSysop(name + ": line \"" + text + "\" not understood; the port has no carrier");
    return std::make_unique<DeadLine>();
  }
  // The device check runs only when the variable is unset or empty, so a device the sysop named is
  // opened even if the system uses it.
  if ((value == nullptr || *value == '\0') && setting->kind == LineKind::kTty) {
    // Only what the sysop named may be driven: the default device may be the machine's own.
    if (const std::string use = SystemUseOfDevice(setting->device); !use.empty()) {
      TellSysop(UnsetLineRefusal(port, setting->device, use));
      return std::make_unique<DeadLine>();
    }
  }
  return OpenLine(*setting);
}

std::string UnsetLineRefusal(int port, const std::string& device, const std::string& use) {
  const std::string name = "PC_COM" + std::to_string(port);
  return name + " is not set: COM" + std::to_string(port) + " would be tty:" + device +
         ", but that is " + use + ", so the port has no carrier. Choose the caller's line with " +
         name +
         " (tty:DEVICE, listen:HOST:PORT, tcp:HOST:PORT, stdio or fd:N), or start a local "
         "session with /L";
}

bool ComLineOnStdio() {
  for (int port = 1; port <= 4; ++port) {
    const std::string name = "PC_COM" + std::to_string(port);
    const char* value = std::getenv(name.c_str());
    // Unlike OpenComLine, no default text is applied here, so an unset variable never counts.
    if (value == nullptr) continue;
    const std::optional<LineSetting> setting = ParseLineSetting(value);
    if (!setting) continue;
    if (setting->kind == LineKind::kStdio) return true;
    // Descriptors 0 and 1 are standard input and output; descriptor 2 does not count.
    if (setting->kind == LineKind::kFd && (setting->fd == 0 || setting->fd == 1)) return true;
  }
  return false;
}

bool FossilLoadedFromEnvironment() {
  const char* value = std::getenv("PC_FOSSIL");
  // Only the exact text "1" counts; "01" or "yes" read as not loaded.
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace pc
