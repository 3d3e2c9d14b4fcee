// The DOS clock: time of day with hundredths (INT 21h 2Ch) and the date (INT 21h 2Ah).
// The real clock reads Linux local time; the fake one is set by tests and moves as they wait.
#pragma once

#include <cstdint>

namespace pc {

struct DosTime {
  uint8_t hour = 0;        // 0-23
  uint8_t minute = 0;      // 0-59
  uint8_t second = 0;      // 0-59
  uint8_t hundredths = 0;  // 0-99
};

struct DosDate {
  uint16_t year = 1980;
  uint8_t month = 1;        // 1-12
  uint8_t day = 1;          // 1-31
  uint8_t day_of_week = 2;  // 0 Sunday .. 6 Saturday
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DosTime Time() = 0;
  virtual DosDate Date() = 0;
  // Monotonic milliseconds for the platform's own bookkeeping (never wraps at midnight).
  virtual uint64_t MonotonicMs() = 0;
};

class RealClock final : public Clock {
 public:
  DosTime Time() override;
  DosDate Date() override;
  uint64_t MonotonicMs() override;
};

// A settable clock. It only moves when told to: by Advance, or by the fake idle call.
class FakeClock final : public Clock {
 public:
  FakeClock() = default;
  FakeClock(int hour, int minute, int second, int hundredths = 0) {
    Set(hour, minute, second, hundredths);
  }
  void Set(int hour, int minute, int second, int hundredths = 0);
  void SetDate(int year, int month, int day);
  // Moves the time on; crossing midnight moves the date to the next day.
  void AdvanceMs(uint64_t ms);
  DosTime Time() override;
  DosDate Date() override;
  uint64_t MonotonicMs() override { return monotonic_ms_; }

 private:
  uint64_t ms_of_day_ = 0;
  uint64_t monotonic_ms_ = 0;
  DosDate date_{2026, 12, 12, 6};
};

// Milliseconds since midnight of a DOS time.
uint32_t MsOfDay(const DosTime& t);

}  // namespace pc
