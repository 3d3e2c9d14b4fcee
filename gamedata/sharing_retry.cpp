#include "gamedata/sharing_retry.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace dl {

namespace {

constexpr uint64_t kMsPerSecond = 1000;

// Sleeps until the monotonic time, woken early by input; a fake idle that cannot sleep moves
// its clock in steps instead.
void SleepUntil(uint64_t until_ms) {
  if (pc::idle().SleepUntil(until_ms)) return;
  while (pc::clock().MonotonicMs() < until_ms) pc::idle().Pause();
}

// Waits until the open that refused the operation has let go, or the end of the limit.
void WaitForRelease(uint64_t limit_end_ms, uint32_t& look_ms) {
  for (;;) {
    const uint64_t now = pc::clock().MonotonicMs();
    if (now >= limit_end_ms) return;
    SleepUntil(std::min(now + look_ms, limit_end_ms));
    look_ms = std::min({look_ms * 2, pc::dos().LongestReleaseLookMs(), kReleaseLongestLookMs});
    if (!pc::dos().RefusalStands()) return;
  }
}

// However the retry ends, an open of ours that waited its turn waits no more.
struct WaitEnds {
  WaitEnds() = default;
  WaitEnds(const WaitEnds&) = delete;
  WaitEnds& operator=(const WaitEnds&) = delete;
  ~WaitEnds() { pc::dos().StopWaiting(); }
};

uint16_t RetryWhile(const SharingOperation& operation, bool (*retry)(uint16_t)) {
  const WaitEnds wait_ends;
  const uint64_t start = RetryClockMs();
  const uint64_t limit_end = start + kSharingLimitSeconds * kMsPerSecond;
  uint32_t look_ms = kReleaseFirstLookMs;
  for (;;) {
    const uint16_t result = operation();
    if (!retry(result)) return result;
    if (result == pc::dos_error::kAccessDenied) {
      WaitForRelease(limit_end, look_ms);
    } else {
      WaitMilliseconds(kSharingWaitMs);
    }
    if (RetryTimedOut(start, kSharingLimitSeconds)) return result;
  }
}

}  // namespace

uint64_t RetryClockMs() {
  return pc::clock().MonotonicMs();
}

bool RetryTimedOut(uint64_t start_ms, int16_t limit_seconds) {
  if (limit_seconds <= 0) return true;
  return (RetryClockMs() - start_ms) / kMsPerSecond >= static_cast<uint64_t>(limit_seconds);
}

void WaitMilliseconds(uint32_t ms) {
  const uint64_t start = RetryClockMs();
  while (RetryClockMs() - start < ms) pc::idle().Pause();
}

uint16_t SharingRetry(const SharingOperation& operation) {
  return RetryWhile(operation, [](uint16_t r) { return r == pc::dos_error::kAccessDenied; });
}

uint16_t SharingRetryAnyError(const SharingOperation& operation) {
  return RetryWhile(operation, [](uint16_t r) { return r != pc::dos_error::kOk; });
}

}  // namespace dl
