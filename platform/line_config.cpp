/*
 * Turns a COM port's setting text into a LineSetting and opens the matching line. ParseLineSetting
 * reads the comma options first, then the kind before the first colon, and LineTextForPort
 * supplies the text when no variable is set. OpenLine builds the base line for the kind and wraps
 * it in the telnet and UTF-8 filters the options ask for.
 */
#include "platform/line_config.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/line_fd.h"
#include "platform/line_filters.h"
#include "platform/line_socket.h"
#include "platform/line_web.h"
#include "platform/screen_note.h"
#include "platform/web_page.h"

namespace pc {

namespace {

constexpr std::string_view kStallOption = "stall=";
constexpr std::string_view kOriginOption = "origin=";
// Bounds stall=, so seconds * 1000 is at most 3,600,000 ms and fits in uint32_t.
constexpr uint32_t kMaxStallSeconds = 3600;

// "HOST:PORT" or "PORT"; the port is the text after the last colon.
bool SplitHostPort(std::string_view text, LineSetting& setting) {
  // rfind keeps colons inside a bracketed host: "[::1]:23" gives host "::1" and port "23"; "2323"
  // gives an empty host and port "2323"; "host:" has an empty port and fails.
  const size_t colon = text.rfind(':');
  std::string_view host =
      colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
  std::string_view port = colon == std::string_view::npos ? text : text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);  // [::1]
  }
  if (port.empty()) return false;
  setting.host = std::string(host);
  setting.port = std::string(port);
  return true;
}

// The directory the running program lies in.
std::string ProgramDir() {
  std::error_code error;
  // With the error_code overload a failed read gives an empty path, so the result is then an empty
  // string.
  return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

}  // namespace

std::optional<LineSetting> ParseLineSetting(std::string_view text) {
  LineSetting setting;
  const size_t comma = text.find(',');
  // The kind and its argument come before the first comma: "tcp:h:23,telnet,stall=30" has main
  // "tcp:h:23" and options "telnet" and "stall=30".
  std::string_view main = text.substr(0, comma);
  std::string_view options =
      comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  while (!options.empty()) {
    const size_t next = options.find(',');
    // An empty option, as in "stdio,,telnet", matches no branch and fails the whole setting; so
    // does "origin=" with no URL.
    const std::string_view option = options.substr(0, next);
    if (option == "telnet") {
      setting.telnet = true;
    } else if (option == "utf8") {
      setting.utf8 = true;
    } else if (option.substr(0, kOriginOption.size()) == kOriginOption &&
               option.size() > kOriginOption.size()) {
      setting.origins.emplace_back(option.substr(kOriginOption.size()));
    } else if (option.substr(0, kStallOption.size()) == kStallOption) {
      const std::string_view value = option.substr(kStallOption.size());
      uint32_t seconds = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      // The whole value must be digits: "stall=30s" fails on end, "stall=0" and "stall=3601" on
      // range, and 30 gives 30000 ms.
      if (error != std::errc() || end != value.data() + value.size() || seconds == 0 ||
          seconds > kMaxStallSeconds) {
        return std::nullopt;
      }
      setting.stall_ms = seconds * 1000;
    } else {
      return std::nullopt;
    }
    options = next == std::string_view::npos ? std::string_view() : options.substr(next + 1);
  }
  // Only the first colon splits off the kind, so the rest of "tcp:HOST:PORT" keeps its own colons
  // for SplitHostPort.
  const size_t colon = main.find(':');
  const std::string_view kind = main.substr(0, colon);
  const std::string_view rest =
      colon == std::string_view::npos ? std::string_view() : main.substr(colon + 1);
  if (kind == "stdio" && colon == std::string_view::npos) {
    setting.kind = LineKind::kStdio;
  } else if (kind == "tty" && !rest.empty()) {
    setting.kind = LineKind::kTty;
    setting.device = std::string(rest);
  } else if (kind == "fd") {
    setting.kind = LineKind::kFd;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), setting.fd);
    if (error != std::errc() || end != rest.data() + rest.size() || setting.fd < 0) {
      return std::nullopt;
    }
  } else if (kind == "tcp" && SplitHostPort(rest, setting) && !setting.host.empty()) {
    setting.kind = LineKind::kTcp;
  } else if (kind == "listen" && SplitHostPort(rest, setting)) {
    setting.kind = LineKind::kListen;
  } else if (kind == "ws" && SplitHostPort(rest, setting)) {
    setting.kind = LineKind::kWeb;
  } else {
    return std::nullopt;
  }
  // A browser speaks neither telnet nor to another kind of line's origins.
  if (setting.kind == LineKind::kWeb ? setting.telnet : !setting.origins.empty()) {
    return std::nullopt;
  }
  return setting;
}

std::string LineTextForPort(int port, const char* env_value, bool stdin_is_tty) {
  // A set, non-empty variable wins; otherwise port 1 falls back to stdio, or on a terminal to
  // "tty:/dev/ttyS0".
  if (env_value != nullptr && *env_value != '\0') return env_value;
  if (!stdin_is_tty) return "stdio";
  return "tty:/dev/ttyS" + std::to_string(port - 1);
}

std::unique_ptr<LineBackend> OpenLine(const LineSetting& setting) {
  std::unique_ptr<LineBackend> line;
  switch (setting.kind) {
    case LineKind::kTty:
      line = TtyLine::Open(setting.device, setting.stall_ms);
      break;
    case LineKind::kFd:
      line = std::make_unique<FdLine>(setting.fd, setting.fd, false, setting.stall_ms);
      break;
    case LineKind::kStdio:
      line = std::make_unique<StdioLine>(setting.stall_ms);
      break;
    case LineKind::kTcp:
      line = ConnectTcp(setting.host, setting.port, setting.stall_ms);
      break;
    case LineKind::kWeb: {
      WebListener listener(
          setting.host, setting.port,
          {.web_dir = FindWebDir(std::getenv("PC_WEB_DIR"), ProgramDir(), DOCKLOG_WEB_DIR),
           .origins = setting.origins,
           .stall_ms = setting.stall_ms});
      // The optional holds the note only within this case's scope, around the Accept call.
      std::optional<ScreenNote> note;
      if (listener.ok()) note.emplace("waiting for a caller on " + listener.address());
      // The page's terminal reads UTF-8.
      return std::make_unique<Utf8Line>(listener.Accept());
    }
    case LineKind::kListen: {
      TcpListener listener(setting.host, setting.port);
      // The sysop sees why the door shows nothing yet; the note goes once somebody calls.
      std::optional<ScreenNote> note;
      if (listener.ok()) note.emplace("waiting for a caller on " + listener.address());
      line = listener.Accept(setting.stall_ms);
      break;
    }
  }
  // Utf8Line ends up outermost, so its Write turns CP437 into UTF-8 first and TelnetLine then
  // doubles any IAC byte in that output.
  if (setting.telnet) line = std::make_unique<TelnetLine>(std::move(line));
  if (setting.utf8) line = std::make_unique<Utf8Line>(std::move(line));
  return line;
}

}  // namespace pc
