/*
 * Checks the clock helpers against a FakeClock set to fixed times and a FakeIdle that the waits
 * pause or sleep through, both installed for each test by MachineScope. Times are hundredths since
 * midnight, so a day holds 8640000, and waits and differences wrap there.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "util/clock_time.h"
#include "util/colour_text.h"

namespace {

class ClockTimeTest : public ::testing::Test {
 protected:
  pc::FakeClock clock_{12, 0, 0};
  pc::FakeIdle idle_{clock_, 10};
  pc::MachineScope scope_{pc::Machine{.clock = &clock_, .idle = &idle_}};
};

TEST_F(ClockTimeTest, ClockCountsHundredthsSinceMidnight) {
  clock_.Set(0, 0, 0, 0);
  EXPECT_EQ(dl::ClockCentiseconds(), 0);
  clock_.Set(1, 2, 3, 4);
  // 1 h × 360000 + 2 min × 6000 + 3 s × 100 + 4 = 372304.
  EXPECT_EQ(dl::ClockCentiseconds(), 372304);
  clock_.Set(23, 59, 59, 99);
  EXPECT_EQ(dl::ClockCentiseconds(), 8639999);
}

TEST_F(ClockTimeTest, WaitCrossesMidnight) {
  clock_.Set(23, 59, 59, 80);
  const int32_t last = dl::WaitCentiseconds(50);
  // More than 50 hundredths after 23:59:59.80 is 00:00:00.31 with one-hundredth steps.
  EXPECT_EQ(last, 31);
  // 23:59:59.80 is 8639980; 51 hundredths later it wraps to 31, and with one pause per hundredth
  // that makes 51 pauses.
  EXPECT_EQ(dl::ClockCentiseconds(), 31);
  EXPECT_EQ(idle_.pauses(), 51u);
}

TEST_F(ClockTimeTest, AnIdleThatSleepsWaitsInOneSleep) {
  idle_.set_sleeping(true);
  clock_.Set(23, 59, 59, 80);
  // More than 50 hundredths: 501 ms, slept in one go.
  EXPECT_EQ(dl::WaitCentiseconds(50), 30);
  // 8639980 + 50.1 hundredths = 8640030.1, which wraps and drops the fraction to 30; the monotonic
  // clock shows the single 501 ms sleep.
  EXPECT_EQ(clock_.MonotonicMs(), 501u);
  EXPECT_EQ(idle_.sleeps(), 1u);
  EXPECT_EQ(idle_.pauses(), 0u);
  // A wait in milliseconds sleeps once more, for exactly its 20 ms.
  dl::WaitMilliseconds(20);
  EXPECT_EQ(clock_.MonotonicMs(), 521u);
  EXPECT_EQ(idle_.sleeps(), 2u);
  EXPECT_EQ(idle_.pauses(), 0u);
}

TEST_F(ClockTimeTest, WaitOfNothingAnswersAtOnce) {
  clock_.Set(8, 0, 0, 0);
  // 8:00 is 8 × 360000; a wait of zero or less returns the current time without pausing.
  EXPECT_EQ(dl::WaitCentiseconds(0), 2880000);
  EXPECT_EQ(dl::WaitCentiseconds(-5), 2880000);
  EXPECT_EQ(idle_.pauses(), 0u);
}

TEST_F(ClockTimeTest, ElapsedHundredthsAcrossMidnight) {
  EXPECT_EQ(dl::CentisecondsSince(100, 400), 300);
  // From 8639900 to midnight is 100, then 150 more: 250.
  EXPECT_EQ(dl::CentisecondsSince(8639900, 150), 250);
  EXPECT_EQ(dl::CentisecondsSince(500, 500), 0);
}

struct StampCase {
  int hour, minute, month, day;
  const char* visible;
};

TEST_F(ClockTimeTest, TimeStampOnTheTwelveHourClock) {
  const StampCase cases[] = {
      {15, 7, 12, 25, "3:07 PM ON 12-25 "},
      {12, 5, 3, 3, "12:05 PM ON 03-03 "},  // noon is afternoon
      {0, 5, 1, 1, "12:05 AM ON 01-01 "},   // the hour after midnight is twelve
      {9, 30, 10, 9, "9:30 AM ON 10-09 "},
      {11, 59, 6, 30, "11:59 AM ON 06-30 "},
      {23, 0, 2, 28, "11:00 PM ON 02-28 "},
  };
  for (const StampCase& c : cases) {
    clock_.SetDate(2026, c.month, c.day);
    clock_.Set(c.hour, c.minute, 42, 17);
    const std::string stamp = dl::TimeStamp();
    EXPECT_EQ(dl::StripCodes(stamp), c.visible);
  }
  clock_.SetDate(2026, 12, 25);
  clock_.Set(15, 7, 0);
  // With its codes the stamp shows digits and words in `9 and the colon and dash in `%; the
  // seconds set on the clock do not appear.
  EXPECT_EQ(dl::TimeStamp(), "`93`%:`907 PM ON `912`%-`925 ");
}

}  // namespace
