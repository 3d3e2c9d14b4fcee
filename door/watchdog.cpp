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
constexpr int32_t kHoursPerDay = 24;
constexpr uint8_t kSleepyColour = 11;  // light cyan

int32_t SecondsOfDay(int32_t hour, int32_t minute, int32_t second) {
  return hour * kSecondsPerHour + minute * kSecondsPerMinute + second;
}

}  // namespace

WatchdogState& Watchdog() {
  static WatchdogState state;
  return state;
}

Elapsed ElapsedTime() {
  const pc::DosTime now = pc::clock().Time();
  const auto& start = Session().StartTime;
  int32_t hour = now.hour;
  if (hour < start[0]) hour += kHoursPerDay;
  const int32_t d =
      SecondsOfDay(hour, now.minute, now.second) - SecondsOfDay(start[0], start[1], start[2]);
  Elapsed e;
  e.hours = d >= kSecondsPerHour ? d / kSecondsPerHour : 0;
  const int32_t r = d - e.hours * kSecondsPerHour;
  e.minutes = r >= kSecondsPerMinute ? r / kSecondsPerMinute : 0;
  e.seconds = r - e.minutes * kSecondsPerMinute;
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
