// Without its session file the IGM was not started by the host game, so it says so and stops.
#include "door/host_session.h"

#include "door/ansi_colour.h"
#include "door/session_info.h"
#include "door/setup_error.h"
#include "gamedata/file_helpers.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "util/numbers.h"

namespace dl {

int16_t& PlayerNumber() {
  static int16_t number = 0;
  return number;
}

std::string HostSessionFileName() {
  return "INFO." + NumberText(Session().NodeNumber);
}

void ReadHostSessionFile() {
  SessionInfo& session = Session();
  session.BaudRate = 0;
  const std::string name = HostSessionFileName();
  pc::DosHandle handle = pc::kNoHandle;
  // A file that exists but cannot be opened for reading gets the same message and exit code 0 as a
  // missing one.
  if (!FileExists(name) ||
      pc::dos().Open(name, pc::open_mode::kRead | pc::open_mode::kCompat, handle) != 0) {
    ScreenWriteLine("`r0`c`9  This is a `!VESK IGM`9.  (In Game Module)  To use this, it must be");
    ScreenWriteLine("  invoked inside of `!VESK`9.  Consult the docs for more info.");
    ScreenWriteLine("");
    pc::Halt(0);
  }
  // The reader pulls its text through this lambda, which reads from the handle opened above, so
  // the handle must stay open until the values are read.
  StartupTextFile file([handle](char* buffer, uint16_t count, uint16_t& done) {
    return pc::dos().Read(handle, buffer, count, done);
  });
  const HostSessionValues values = ReadHostSessionValues(file);
  // closing a file only read: nothing to lose
  (void)pc::dos().Close(handle);
  // Only a bad number or a read error reaches RuntimeError; any other result falls to the default
  // and the values are stored.
  switch (values.failure) {
    case StartupTextFile::NumberResult::kBadNumber:
      RuntimeError(kInvalidNumericFormat);
    case StartupTextFile::NumberResult::kReadError:
      RuntimeError(kDiskReadError);
    default:
      break;
  }
  PlayerNumber() = values.player_number;
  session.ComPort = values.com_port;
  session.BaudRate = values.baud_rate;
  session.TimeLeft = values.time_left;
  session.Graphics = values.graphics;
  if (session.ComPort == 0) session.Local = true;
  // Colour output is on for terminal level 2 and above; at level 1, for example, it stays off.
  Colours().ColourOutputOn = session.Graphics >= 2;
}

}  // namespace dl
