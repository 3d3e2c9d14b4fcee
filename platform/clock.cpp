/*
 * Implements the real clock from Linux local time, and a fake clock kept as milliseconds since
 * midnight plus a date. The fake clock's Set, AdvanceMs and Time all work on ms_of_day_. Its date
 * moves only when AdvanceMs crosses midnight, and SetDate recomputes the weekday.
 */
#include "platform/clock.h"

#include <sys/time.h>
#include <time.h>

namespace pc {

namespace {
constexpr uint64_t kMsPerDay = 24ull * 3600 * 1000;

// January and February count as months of the previous year, so that the leap day falls at the end
// of the counted year. For 2026-12-12: 2026+506-20+5+4+12 = 2533, and 2533 % 7 = 6, which is
// Saturday.
int DayOfWeek(int year, int month, int day) {
  // Sakamoto's method; 0 is Sunday.
  static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 3) year -= 1;
  return (year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7;
}

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The Gregorian rule: 2000 is a leap year, 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}
}  // namespace

uint32_t MsOfDay(const DosTime& t) {
  // For example, 1:02:03.45 gives ((60+2)*60+3)*1000+450 = 3723450.
  return ((t.hour * 60u + t.minute) * 60u + t.second) * 1000u + t.hundredths * 10u;
}

DosTime RealClock::Time() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  tm local{};
  localtime_r(&tv.tv_sec, &local);
  DosTime t;
  t.hour = static_cast<uint8_t>(local.tm_hour);
  t.minute = static_cast<uint8_t>(local.tm_min);
  // tm_sec can be 60 during a leap second. It is clamped to keep DosTime within 0-59.
  t.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // Microseconds become hundredths, 0-99.
  t.hundredths = static_cast<uint8_t>(tv.tv_usec / 10000);
  return t;
}

DosDate RealClock::Date() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  DosDate d;
  d.year = static_cast<uint16_t>(local.tm_year + 1900);
  d.month = static_cast<uint8_t>(local.tm_mon + 1);
  d.day = static_cast<uint8_t>(local.tm_mday);
  d.day_of_week = static_cast<uint8_t>(local.tm_wday);
  return d;
}

uint64_t RealClock::MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

void FakeClock::Set(int hour, int minute, int second, int hundredths) {
  DosTime t{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
            static_cast<uint8_t>(hundredths)};
  // The modulo wraps times past midnight without touching the date: 25:00 gives 90000000 %
  // 86400000 = 3600000, which is 1:00.
  ms_of_day_ = MsOfDay(t) % kMsPerDay;
}

void FakeClock::SetDate(int year, int month, int day) {
  date_.year = static_cast<uint16_t>(year);
  date_.month = static_cast<uint8_t>(month);
  date_.day = static_cast<uint8_t>(day);
  date_.day_of_week = static_cast<uint8_t>(DayOfWeek(year, month, day));
}

void FakeClock::AdvanceMs(uint64_t ms) {
  monotonic_ms_ += ms;
  ms_of_day_ += ms;
  // A loop rather than an if, so an advance of several days moves the date once for each midnight
  // crossed.
  while (ms_of_day_ >= kMsPerDay) {
    ms_of_day_ -= kMsPerDay;
    int day = date_.day + 1;
    int month = date_.month;
    int year = date_.year;
    if (day > DaysInMonth(year, month)) {
      day = 1;
      if (++month > 12) {
        month = 1;
        ++year;
      }
    }
    SetDate(year, month, day);
  }
}

// Splits ms_of_day_ back into fields; the hundredths drop the last millisecond digit.
DosTime FakeClock::Time() {
  DosTime t;
  uint64_t ms = ms_of_day_;
  t.hour = static_cast<uint8_t>(ms / 3600000);
  t.minute = static_cast<uint8_t>(ms / 60000 % 60);
  t.second = static_cast<uint8_t>(ms / 1000 % 60);
  t.hundredths = static_cast<uint8_t>(ms / 10 % 100);
  return t;
}

DosDate FakeClock::Date() {
  return date_;
}

}  // namespace pc
