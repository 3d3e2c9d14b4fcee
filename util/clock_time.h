// The hundredths-of-a-second clock of the DOS time of day, the busy wait on it, and the
// time stamp shown in messages and written to ERROR.LOG.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// Hundredths of a second in one day: the clock runs from 0 to one less than this.
constexpr int32_t kCentisecondsPerDay = 8640000;

// Hundredths of a second since midnight, from the DOS time of day.
int32_t ClockCentiseconds();

// Hundredths of a second from start to now; a now below start means midnight has passed.
int32_t CentisecondsSince(int32_t start, int32_t now);

// Waits until more than n hundredths have passed, asleep in the idle call; answers the clock's
// reading at the end. n of 0 or less answers the clock at once.
int32_t WaitCentiseconds(int32_t n);

// Waits ms milliseconds of the monotonic clock.
void WaitMilliseconds(uint64_t ms);

// "`9h`%:`9mm AM ON `9MM`%-`9DD " on the twelve-hour clock: 00:05 reads 12:05 AM, 12:05 reads
// 12:05 PM, 15:07 reads 3:07 PM. Seconds and year are left out.
std::string TimeStamp();

}  // namespace dl
