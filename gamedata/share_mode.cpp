#include "gamedata/share_mode.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/machine.h"

namespace dl {

namespace {

struct ModeCodes {
  uint8_t with_sharing;  // DOS 3.0 and later
  uint8_t plain;         // DOS 2.x: access code only
};

// Indexed by share kind.
constexpr ModeCodes kModes[] = {
    {0x20, 0x00},  // ReadDenyWrite
    {0x11, 0x01},  // WriteDenyAll
    {0x02, 0x02},  // ReadWriteCompat
    {0x40, 0x00},  // ReadDenyNone
    {0x41, 0x01},  // WriteDenyNone
};

constexpr double kSecondsPerDay = 86400.0;

uint8_t open_mode = kDefaultOpenMode;
uint16_t last_dos_error = 0;

}  // namespace

void SetShareMode(ShareKind kind) {
  const pc::DosVersion version = pc::dos().Version();
  if (kind >= std::size(kModes)) return;
  open_mode = version.major >= 3 ? kModes[kind].with_sharing : kModes[kind].plain;
}

uint8_t CurrentOpenMode() {
  return open_mode;
}

uint16_t OpenWithShareMode(std::string_view path, pc::DosHandle& handle) {
  return pc::dos().Open(path, open_mode, handle);
}

uint16_t LastDosError() {
  return last_dos_error;
}
void SetLastDosError(uint16_t code) {
  last_dos_error = code;
}

void ResetShareModeForTests() {
  open_mode = kDefaultOpenMode;
  last_dos_error = 0;
}

double NowSeconds() {
  const pc::DosTime t = pc::clock().Time();
  return t.hour * 3600.0 + t.minute * 60.0 + t.second + t.hundredths / 100.0;
}

bool TimedOut(double start, int16_t limit) {
  const double now = NowSeconds();
  if (now < start) start -= kSecondsPerDay;
  // Hundredths are held in binary fractions, so 10.00 s can come out as 9.9999...; round to
  // the hundredth the clock counts in before cutting to whole seconds.
  const double elapsed_cs = std::round((now - start) * 100.0);
  const auto elapsed = static_cast<int32_t>(elapsed_cs / 100.0);
  return elapsed >= limit;
}

}  // namespace dl
