// Every end here goes through Halt, so the exit procedures save the player and release the port.
#include "door/watchdog.h"

#include "door/ansi_colour.h"
#include "door/local_screen.h"
#include "door/output.h"
#include "door/session_info.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"

namespace dl {

namespace {

constexpr int32_t kSecondsPerHour = 3600;
constexpr int32_t kSecondsPerMinute = 60;
constexpr uint8_t kSleepyColour = 11;  // light cyan

}  // namespace

WatchdogState& Watchdog() {
  static WatchdogState state;
  return state;
}

Elapsed ElapsedTime() {
  // Counted on the monotonic clock from the start's second, so it changes with the seconds of
  // the time of day and runs on past midnight, and a clock set back or on changes nothing.
  const uint64_t now = pc::clock().MonotonicMs();
  const uint64_t start = Session().StartSecondMs;
  const auto d = static_cast<int32_t>(now > start ? (now - start) / 1000 : 0);
  Elapsed e;
  e.hours = d / kSecondsPerHour;
  e.minutes = d % kSecondsPerHour / kSecondsPerMinute;
  e.seconds = d % kSecondsPerMinute;
  return e;
}

int32_t MinutesLeft() {
  const Elapsed e = ElapsedTime();
  return int32_t{Session().TimeLeft} + Session().ExtraMinutes - (e.hours * 60 + e.minutes);
}

void CheckTimeLimit() {
  const int16_t minimum = Watchdog().MinimumMinutes;
  if (minimum > 0 && MinutesLeft() < minimum) {
    // No message: the status line has been counting down to this.
    ShowCursor();
    pc::Halt(0);
  }
}

void EndForInactivity() {
  WriteRawLn("");
  WriteRawLn("");
  SetColour(kSleepyColour);
  WriteRawLn("  Ack!  Apperently you didn't find this very exciting, because");
  WriteRawLn("  you have obviously fallen asleep.  Please come back sometime when");
  WriteRawLn("  you feel like actually doing something.");
  WriteRawLn("");
  pc::Halt(0);
}

void EndForCarrierLoss() {
  // The line is gone: nothing more goes to the port.
  WriteLocal("\r\nCarrier Dropped, returning to BBS.\r\n");
  pc::Halt(0);
}

void CheckMinutesOnKeyWaiting() {
  // The minutes are counted in 32 bits (MinutesLeft), where adding a few minutes can never
  // overflow, so no time the host game gives ends the run here; the time limit is the status
  // line's to watch.
}

}  // namespace dl
