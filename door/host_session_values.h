// The numbers of the host game's session file, lines 17 to 21, read from an open text file
// without touching the session: what the file says, and where a bad number stopped the read.
#pragma once

#include <cstdint>

#include "door/session_start_text.h"

namespace dl {

struct HostSessionValues {
  int16_t player_number = 0;  // line 17, low 16 bits
  uint8_t com_port = 0;       // line 18, low 8 bits; 0 is a local session
  int32_t baud_rate = 0;      // line 19
  int16_t time_left = 0;      // line 20, minutes, low 16 bits
  uint8_t graphics = 0;       // line 21, low 8 bits
  // kRead when all went well or the file ended early (the rest stays 0); otherwise the reason
  // the read stopped and the line it stopped on.
  StartupTextFile::NumberResult failure = StartupTextFile::NumberResult::kRead;
  int failed_line = 0;
};

// Passes over lines 1 to 16, then reads the numbers of lines 17 to 21.
HostSessionValues ReadHostSessionValues(StartupTextFile& file);

}  // namespace dl
