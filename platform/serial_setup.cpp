#include "platform/serial_setup.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/line_config.h"
#include "platform/line_fd.h"

namespace pc {

std::unique_ptr<LineBackend> OpenComLine(int port) {
  // A caller who hangs up must read as a lost carrier, not end the program by a signal.
  signal(SIGPIPE, SIG_IGN);
  const std::string name = "PC_COM" + std::to_string(port);
  const std::string text = LineTextForPort(port, std::getenv(name.c_str()), isatty(STDIN_FILENO));
  const std::optional<LineSetting> setting = ParseLineSetting(text);
  if (!setting) {
    std::fprintf(stderr, "%s: line \"%s\" not understood; the port has no carrier\n", name.c_str(),
                 text.c_str());
    return std::make_unique<DeadLine>();
  }
  return OpenLine(*setting);
}

bool ComLineOnStdio() {
  for (int port = 1; port <= 4; ++port) {
    const std::string name = "PC_COM" + std::to_string(port);
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) continue;
    const std::optional<LineSetting> setting = ParseLineSetting(value);
    if (!setting) continue;
    if (setting->kind == LineKind::kStdio) return true;
    if (setting->kind == LineKind::kFd && (setting->fd == 0 || setting->fd == 1)) return true;
  }
  return false;
}

bool FossilLoadedFromEnvironment() {
  const char* value = std::getenv("PC_FOSSIL");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace pc
