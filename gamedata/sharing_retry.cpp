#include "gamedata/sharing_retry.h"

#include "gamedata/share_mode.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace dl {

namespace {

constexpr uint32_t kMsPerDay = 86400u * 1000u;

uint16_t RetryWhile(const SharingOperation& operation, bool (*retry)(uint16_t)) {
  const double start = NowSeconds();
  for (;;) {
    const uint16_t result = operation();
    if (!retry(result)) return result;
    WaitMilliseconds(kSharingWaitMs);
    if (TimedOut(start, kSharingLimitSeconds)) return result;
  }
}

}  // namespace

void WaitMilliseconds(uint32_t ms) {
  const uint32_t start = pc::MsOfDay(pc::clock().Time());
  for (;;) {
    const uint32_t now = pc::MsOfDay(pc::clock().Time());
    const uint32_t passed = now >= start ? now - start : now + kMsPerDay - start;
    if (passed >= ms) return;
    pc::idle().Pause();
  }
}

uint16_t SharingRetry(const SharingOperation& operation) {
  return RetryWhile(operation, [](uint16_t r) { return r == pc::dos_error::kAccessDenied; });
}

uint16_t SharingRetryAnyError(const SharingOperation& operation) {
  return RetryWhile(operation, [](uint16_t r) { return r != pc::dos_error::kOk; });
}

}  // namespace dl
