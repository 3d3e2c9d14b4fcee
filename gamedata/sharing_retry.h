// The retry loop around one record-file operation: while another node holds the file in a
// conflicting mode, wait half a second and try again, for up to ten seconds.
#pragma once

#include <cstdint>
#include <functional>

namespace dl {

constexpr int16_t kSharingLimitSeconds = 10;
constexpr uint32_t kSharingWaitMs = 500;

// One attempt of an open, a record read or a record write; answers a DOS result, 0 for success.
using SharingOperation = std::function<uint16_t()>;

// Runs the operation until it answers anything but 5 (access denied) or ten seconds have
// passed since the first attempt; answers the last result.
uint16_t SharingRetry(const SharingOperation& operation);

// GAME.DAT's loop: every non-zero result is waited on and retried, not only 5.
uint16_t SharingRetryAnyError(const SharingOperation& operation);

// Waits about the given milliseconds by polling the DOS time of day; right across midnight.
void WaitMilliseconds(uint32_t ms);

}  // namespace dl
