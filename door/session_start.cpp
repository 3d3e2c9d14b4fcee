// The order of start-up matters: every file is read before the port is opened, so a start-up
// failure is shown on the local screen only and the caller never sees it.
#include "door/session_start.h"

#include "comm/port_layer.h"
#include "door/ansi_colour.h"
#include "door/host_session.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/multitasker.h"
#include "door/node_config.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/setup_error.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/watchdog.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/clock_time.h"
#include "util/text.h"

namespace dl {

namespace {

// The status line takes the screen's last row. StartSession sets this row both before and after
// reading the node configuration, so whatever that file leaves there is overwritten.
constexpr int kStatusRow = 25;
constexpr uint8_t kDoorFore = 7;  // light grey on blue
constexpr uint8_t kDoorBack = 1;

// Clears the whole local screen and keeps local output above the status line.
void ClearLocalScreen() {
  pc::TextScreen& screen = pc::screen();
  // The first clear uses the default window. The window is then narrowed to rows 1 to StatusRow -
  // 1 (1 to 24 for row 25), so later local output and its scrolling stay off the status row.
  screen.SetWindow(pc::Window{});
  screen.ClrScr();
  screen.SetWindow(pc::Window{1, 1, pc::kScreenColumns, StatusLine().StatusRow - 1});
  screen.ClrScr();
}

}  // namespace

void HandSessionToPortLayer() {
  UsePortSettings(Session());
}

bool OpenSessionPort() {
  SessionInfo& session = Session();
  const bool opened = OpenPort(session.ComPort);
  // A LockedBaud of 0 means not locked, so the reported BaudRate is used. The speed is set and
  // PortOpened becomes true whatever the open answered; the caller decides what a failed open
  // means.
  SetPortSpeed(session.LockedBaud != 0 ? session.LockedBaud : session.BaudRate);
  session.PortOpened = true;
  return opened;
}

void StartSession() {
  HandSessionToPortLayer();
  SessionInfo& session = Session();

  ResetEcho();
  StatusLine().StatusRow = kStatusRow;
  InitSysopKeys();
  ClearLocalScreen();
  session.StatusFore = 7;
  session.StatusBack = 1;
  DoorInput().PushedBackKey = 0;
  DoorInput().StackedCommands = Text();
  // PortOpened stays false through every file read; only OpenSessionPort sets it true.
  session.PortOpened = false;
  StatusLine().StatusNeedsRedraw = true;

  ReadNodeConfig();
  if (!session.KeepPortSettings) GetDefaultPorts();

  StatusLine().StatusRow = kStatusRow;
  ClearLocalScreen();
  SetLocalColour(kDoorFore);
  SetLocalBackground(kDoorBack);

  const pc::DosTime now = pc::clock().Time();
  session.StartTime = {now.hour, now.minute, now.second};
  // The start second began hundredths × 10 ms before now on the monotonic clock. At 12:00:05.37
  // with a monotonic reading of 90000 ms, StartSecondMs is 90000 − 370 = 89630. A reading not
  // above that offset gives 0 instead of wrapping the unsigned subtraction.
  const uint64_t into_second_ms = now.hundredths * uint64_t{10};
  const uint64_t monotonic_ms = pc::clock().MonotonicMs();
  session.StartSecondMs = monotonic_ms > into_second_ms ? monotonic_ms - into_second_ms : 0;

  ReadHostSessionFile();
  if (!session.KeepDriverPorts) SetDriverPorts();

  if (!session.Local) {
    if (session.UseFossil) {
      SelectFossil();
    } else {
      SelectInternal();
    }
    const bool opened = OpenSessionPort();
    // Only a FOSSIL failure is reported; the internal routines' result is not looked at. The
    // warning stays up for 200 hundredths, two seconds, before start-up goes on.
    if (session.UseFossil && !opened) {
      ScreenWriteLine("");
      ScreenWriteLine("Fossil was not initialized properly! You should change to INTERNAL");
      ScreenWriteLine("communications routines, pal.");
      WaitCentiseconds(200);
    }
  }

  DetectDesqview();

  Colours().CurrentFore = kDoorFore;
  Colours().CurrentBack = kDoorBack;
  // With Graphics 3, the colour is also set at once: the status foreground on background 0.
  if (session.Graphics == 3) {
    SetColour(session.StatusFore);
    SetBackground(0);
  }

  DoorOutput().LinesSincePause = 1;
  session.ExtraMinutes = 0;
  Watchdog().MinimumMinutes = 2;

  // The names are stored upper-cased, so every later use sees them that way.
  session.UserFirstName.Assign(UpperCase(session.UserFirstName.view()));
  session.UserLastName.Assign(UpperCase(session.UserLastName.view()));

  DoorInput().StackingOn = true;

  // These switches come last, so colour output, echo and the status line are only switched on once
  // the record is complete.
  Colours().ColourOutputOn = true;
  ResetEcho();
  DoorOutput().EchoOn = true;
  session.StatusLineOn = true;
}

}  // namespace dl
