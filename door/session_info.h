// The door session's state: filled once by start-up from the defaults, the command line, the
// node configuration file and the host session file, and read by the rest of the door kit.
#pragma once

#include <array>
#include <cstdint>

#include "comm/port_settings.h"
#include "util/counted_string.h"

namespace dl {

// The port fields (ComPort, Local, FossilPreset, PortBase, PortIrq, PortOpened) are the port
// layer's settings, handed to it with the record when the session starts (HandSessionToPortLayer).
struct SessionInfo : PortSettings {
  uint8_t NodeNumber = 0;
  uint8_t BbsType = 0;
  CountedString<30> UserFirstName;
  CountedString<30> UserLastName;
  uint16_t AccessLevel = 0;
  int16_t TimeLeft = 0;      // minutes the caller had when the IGM started
  int16_t ExtraMinutes = 0;  // minutes granted during the session
  int32_t BaudRate = 0;
  int32_t LockedBaud = 0;  // 0: not locked
  uint8_t Graphics = 0;    // 2 or more: ANSI colour
  bool ColourOn = false;
  uint8_t StatusFore = 0;
  uint8_t StatusBack = 0;
  bool StatusLineOn = false;
  bool UseFossil = false;
  CountedString<255> DropPath;
  bool KeepPortSettings = false;
  bool KeepDriverPorts = false;
  std::array<uint16_t, 3> StartTime{};  // hour, minute, second
  // The monotonic time at which StartTime's second began: the time used is counted from it, so
  // that setting the clock (a resume from suspend, a time server's step) gives no one time or
  // takes it away.
  uint64_t StartSecondMs = 0;
};

// The one session of the program (zero-filled at load, as the record was).
inline SessionInfo& Session() {
  static SessionInfo session;
  return session;
}

// The program's own DOS file name ("DOCKLOG.EXE"), stored by the main flow before start-up;
// its length finds the program's directory.
inline CountedString<12>& ProgramName() {
  static CountedString<12> name;
  return name;
}

}  // namespace dl
