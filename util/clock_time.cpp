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
  const int32_t start = ClockCentiseconds();
  int32_t now = start;
  if (n <= 0) return now;
  while (CentisecondsSince(start, now) <= n) {
    // Asleep through the hundredths that must pass in any case (woken early by input); the
    // last one, whose end the clock's reading does not tell, is polled for. An idle that cannot
    // sleep gives the processor back between readings (the fake one moves the fake clock).
    const int32_t whole_left = n - CentisecondsSince(start, now);
    if (whole_left < 1 || !pc::idle().SleepUntil(pc::clock().MonotonicMs() +
                                                 static_cast<uint64_t>(whole_left) * 10)) {
      pc::idle().Pause();
    }
    now = ClockCentiseconds();
  }
  return now;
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
