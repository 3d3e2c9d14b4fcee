#include "util/clock_time.h"

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "util/numbers.h"

namespace dl {

int32_t ClockCentiseconds() {
  const pc::DosTime t = pc::clock().Time();
  return ((t.hour * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

int32_t CentisecondsSince(int32_t start, int32_t now) {
  if (now < start) now += kCentisecondsPerDay;
  return now - start;
}

int32_t WaitCentiseconds(int32_t n) {
  if (n <= 0) return ClockCentiseconds();
  // Counted on the monotonic clock: a change of the time of day neither ends the wait at once
  // nor makes it last a day.
  pc::Clock& clock = pc::clock();
  const uint64_t start = clock.MonotonicMs();
  const uint64_t wait_ms = static_cast<uint64_t>(n) * 10;
  while (clock.MonotonicMs() - start <= wait_ms) {
    // Asleep to the end, woken early by input; an idle that cannot sleep gives the processor
    // back between readings (the fake one moves the fake clock instead).
    if (!pc::idle().SleepUntil(start + wait_ms + 1)) pc::idle().Pause();
  }
  return ClockCentiseconds();
}

void WaitMilliseconds(uint64_t ms) {
  pc::Clock& clock = pc::clock();
  const uint64_t end = clock.MonotonicMs() + ms;
  // One sleep to the end, unless input wakes it first; an idle that cannot sleep pauses.
  while (clock.MonotonicMs() < end) {
    if (!pc::idle().SleepUntil(end)) pc::idle().Pause();
  }
}

std::string TimeStamp() {
  const pc::DosTime t = pc::clock().Time();
  const pc::DosDate d = pc::clock().Date();
  int hour = t.hour;
  const char* suffix = hour >= 12 ? "PM" : "AM";
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  return "`9" + NumberText(hour) + "`%:`9" + TwoDigits(t.minute) + " " + suffix + " ON `9" +
         TwoDigits(d.month) + "`%-`9" + TwoDigits(d.day) + " ";
}

}  // namespace dl
