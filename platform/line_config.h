// Which line serves a COM port: the text of PC_COM1..PC_COM4 ("tty:/dev/ttyS0", "fd:3",
// "stdio", "tcp:HOST:PORT", "listen:HOST:PORT", each optionally followed by ",telnet" and
// ",utf8" and ",stall=SECONDS"; "ws:HOST:PORT" for a browser, with ",stall=SECONDS" and
// ",origin=URL"), read apart from the opening of the line.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_backend.h"
#include "platform/line_fd.h"

namespace pc {

enum class LineKind { kTty, kFd, kStdio, kTcp, kListen, kWeb };

struct LineSetting {
  LineKind kind = LineKind::kStdio;
  std::string device;  // tty
  int fd = -1;         // fd
  std::string host;    // tcp, listen, ws (empty: loopback)
  std::string port;    // tcp, listen, ws
  bool telnet = false;
  bool utf8 = false;
  // How long a caller may take nothing that waits before the line counts as dropped.
  uint32_t stall_ms = kLineStallMs;
  // ws: pages of other sites that may open the line ("*" any); the door's own page always may.
  std::vector<std::string> origins;
};

// Nothing when the text names no known kind or an option is unknown.
std::optional<LineSetting> ParseLineSetting(std::string_view text);

// The line of COM port n (1-4): the variable's value when it is set, else stdio when standard
// input is not a terminal, else the matching /dev/ttyS device.
std::string LineTextForPort(int port, const char* env_value, bool stdin_is_tty);

// Opens the line with its options; an unusable text or a failed open gives a dead line. A ws line
// always sends UTF-8: the page's terminal reads it, so "utf8" changes nothing there.
std::unique_ptr<LineBackend> OpenLine(const LineSetting& setting);

}  // namespace pc
