// The retry loop around one record-file operation: while another node holds the file in a
// conflicting mode, try again as soon as it lets go, for up to ten seconds.
#pragma once

#include <cstdint>
#include <functional>

namespace dl {

constexpr int16_t kSharingLimitSeconds = 10;
// The wait after a failure that no other node's open explains (GAME.DAT's loop retries those).
constexpr uint32_t kSharingWaitMs = 500;
// A refused operation looks whether the holder has let go after each of a row of short waits
// that grow from the first to the longest the DOS layer allows (at most this): soon after a
// short hold, and no flood of lock calls to a network filesystem's servers over a long one.
constexpr uint32_t kReleaseFirstLookMs = 1;
constexpr uint32_t kReleaseLongestLookMs = 100;

// One attempt of an open, a record read or a record write; answers a DOS result, 0 for success.
using SharingOperation = std::function<uint16_t()>;

// Runs the operation until it answers anything but 5 (access denied) or ten seconds have
// passed since the first attempt; answers the last result.
uint16_t SharingRetry(const SharingOperation& operation);

// GAME.DAT's loop: every non-zero result is waited on and retried, not only 5.
uint16_t SharingRetryAnyError(const SharingOperation& operation);

// The clock of retries, waits and limits: monotonic milliseconds, which a change of the time of
// day (a clock set back, a resume from suspend) does not move.
uint64_t RetryClockMs();
// True once at least limit whole seconds have passed since start (a RetryClockMs value).
bool RetryTimedOut(uint64_t start_ms, int16_t limit_seconds);

// Waits about the given milliseconds, giving the processor back meanwhile.
void WaitMilliseconds(uint32_t ms);

}  // namespace dl
