#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace {

TEST(FakeClock, CrossesMidnightIntoTheNextDay) {
  pc::FakeClock clock(23, 59, 58);
  clock.SetDate(2026, 12, 31);
  // 23:59:58 plus 2500 ms gives 00:00:00 and 50 hundredths, so the day rolls over too.
  clock.AdvanceMs(2500);
  pc::DosTime t = clock.Time();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 50);
  pc::DosDate d = clock.Date();
  EXPECT_EQ(d.year, 2027);
  EXPECT_EQ(d.month, 1);
  EXPECT_EQ(d.day, 1);
  EXPECT_EQ(d.day_of_week, 5);  // 1 January 2027 is a Friday
}

TEST(FakeIdle, ARunOfPollsMovesTheClock) {
  pc::FakeClock clock(10, 0, 0);
  // 10:00:00 is 36,000,000 ms into the day; only the last poll of the run adds the 10 ms.
  pc::FakeIdle idle(clock, 10);
  for (uint32_t i = 0; i < pc::kPollsPerPause - 1; ++i) idle.NotePoll();
  EXPECT_EQ(pc::MsOfDay(clock.Time()), 36000000u);
  idle.NotePoll();
  EXPECT_EQ(pc::MsOfDay(clock.Time()), 36000010u);
  idle.NoteActivity();
  idle.Pause();
  // One pause from the run of polls and one from the explicit Pause.
  EXPECT_EQ(idle.pauses(), 2u);
}

class HaltTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::ClearExitProcsForTests(); }
  void TearDown() override { pc::ClearExitProcsForTests(); }
};

TEST_F(HaltTest, RunsEachExitProcOnceNewestFirst) {
  std::vector<int> order;
  pc::AddExitProc([&] { order.push_back(1); });
  pc::AddExitProc([&] { order.push_back(2); });
  try {
    pc::Halt(7);
    FAIL() << "Halt returned";
  } catch (const pc::Halted& h) {
    EXPECT_EQ(h.code, 7);
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(HaltTest, HaltInsideAnExitProcContinuesTheChainWithTheNewCode) {
  std::vector<int> order;
  pc::AddExitProc([&] { order.push_back(1); });
  pc::AddExitProc([&] {
    order.push_back(2);
    // This Halt does not restart the chain: proc 1 still runs once, and the code thrown is this
    // later one.
    pc::Halt(1);
  });
  try {
    pc::Halt(0);
  } catch (const pc::Halted& h) {
    EXPECT_EQ(h.code, 1);
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

TEST_F(HaltTest, TerminationSignalHaltsAtTheNextPollWithCodeZero) {
  pc::FakeClock clock(12, 0, 0);
  pc::FakeIdle idle(clock);
  bool saved = false;
  pc::AddExitProc([&] { saved = true; });
  // Nothing halts here; the request is acted on at the next Pause.
  pc::RequestTerminationForTests();
  try {
    idle.Pause();
    FAIL() << "no halt";
  } catch (const pc::Halted& h) {
    EXPECT_EQ(h.code, 0);
  }
  EXPECT_TRUE(saved);
}

}  // namespace
