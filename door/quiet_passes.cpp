// A quiet pass looks at the clock, the carrier and the keys and finds nothing; input wakes the
// sleep at once, the clock's changes are due times, so sleeping through such passes shows the
// same as running them.
#include "door/quiet_passes.h"

#include <algorithm>

#include "door/multitasker.h"
#include "door/session_info.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace dl {

namespace {

constexpr int kCycle = kPassesPerStatusLine + 1;
constexpr uint64_t kMsPerHundredth = 10;
constexpr uint64_t kHundredthsPerSecond = 100;
constexpr uint64_t kLastSecond = 59;

// When the clock's second changes next. Hundredths are rounded down, and a millisecond more
// covers the moment between the two clocks' reads, so this is not early.
uint64_t NextSecondMs(const pc::DosTime& time, uint64_t now_ms) {
  return now_ms + (kHundredthsPerSecond - time.hundredths) * kMsPerHundredth + 1;
}

uint64_t NextMinuteMs(const pc::DosTime& time, uint64_t now_ms) {
  return NextSecondMs(time, now_ms) + (kLastSecond - time.second) * 1000;
}

}  // namespace

int QuietPassesAhead(int counter, bool status_line_on, bool releases_heard) {
  if (!status_line_on) return -1;
  int ahead = (kCycle - counter) % kCycle;
  if (releases_heard) {
    const int to_release = kPassesPerRelease - 1 - counter % kPassesPerRelease;
    if (counter + to_release < kPassesPerStatusLine) ahead = std::min(ahead, to_release);
  }
  return ahead;
}

int CounterAfter(int counter, int passes) {
  return (counter + passes) % kCycle;
}

QuietPasses::QuietPasses() : releases_heard_(ReleaseIsHeard()) {
  StatusLineDrawn();
}

void QuietPasses::StatusLineDrawn() {
  shown_second_ = pc::clock().Time().second;
}

int QuietPasses::SleepThrough(int counter, uint8_t noted_minute) {
  const bool status_line_on = Session().StatusLineOn;
  const int quiet = QuietPassesAhead(counter, status_line_on, releases_heard_);
  if (quiet == 0) return counter;
  pc::Clock& clock = pc::clock();
  const uint64_t now = clock.MonotonicMs();
  const pc::DosTime time = clock.Time();
  uint64_t pass_due = pc::kNeverDue;
  if (status_line_on) {
    // The status line's pass comes with a second it has not shown yet, and every pass before it
    // is due by then.
    pass_due = time.second != shown_second_ ? now : NextSecondMs(time, now);
    if (CounterAfter(counter, quiet) != 0) {
      pass_due = std::min(pass_due, now + static_cast<uint64_t>(quiet) * kPassMs);
    }
  }
  const uint64_t minute_due = time.minute != noted_minute ? now : NextMinuteMs(time, now);
  if (!pc::idle().SleepUntil(std::min(pass_due, minute_due))) return counter;
  if (quiet < 0) return counter;
  const uint64_t later = clock.MonotonicMs();
  // The status line's pass needs the new second itself, however the two clocks stand.
  const bool due =
      CounterAfter(counter, quiet) == 0 ? clock.Time().second != shown_second_ : later >= pass_due;
  if (due) return CounterAfter(counter, quiet);
  // Woken early: the passes the time stands for, but never the one that was not due yet.
  const uint64_t gone =
      std::min<uint64_t>(static_cast<uint64_t>(quiet - 1), (later - now) / kPassMs);
  return CounterAfter(counter, static_cast<int>(gone));
}

}  // namespace dl
