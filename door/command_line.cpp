// Arguments are upper-cased whole before they are looked at, so switch letters are
// case-insensitive and a drop path is kept in capitals, as the host game's own doors do.
#include "door/command_line.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "door/session_info.h"
#include "door/session_start_text.h"
#include "util/numbers.h"
#include "util/text.h"

namespace dl {

namespace {

std::vector<std::string>& Arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

bool local_pending = false;

int32_t NumberOrZero(std::string_view text) {
  int32_t value = 0;
  IntegerTextValue(text, value);
  return value;
}

void ApplySwitch(char letter, std::string_view value, SessionInfo& session) {
  switch (letter) {
    case 'B':
      session.LockedBaud = NumberOrZero(value);
      break;
    case 'C':
      session.ComPort = static_cast<uint8_t>(NumberOrZero(value));
      break;
    case 'L':
      local_pending = true;
      break;
    case 'P': {
      std::string path(value);
      if (path.empty() || path.back() != '\\') path.push_back('\\');
      session.DropPath.Assign(path);
      break;
    }
    default:  // other letters are accepted and mean nothing
      break;
  }
}

}  // namespace

void SetProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  SetProgramArguments(std::move(arguments));
}

void SetProgramArguments(std::vector<std::string> arguments) {
  Arguments() = std::move(arguments);
}

void ParseCommandLine() {
  SessionInfo& session = Session();
  session.NodeNumber = 0;
  local_pending = false;
  for (const std::string& argument : Arguments()) {
    const std::string upper = UpperCase(argument);
    if (upper.size() > 1 && upper[0] == '/') {
      ApplySwitch(upper[1], std::string_view(upper).substr(2), session);
    } else {
      session.NodeNumber = static_cast<uint8_t>(SignedValue(upper));
    }
  }
}

bool LocalSwitchPending() {
  return local_pending;
}

void ResetCommandLineForTests() {
  Arguments().clear();
  local_pending = false;
}

}  // namespace dl
