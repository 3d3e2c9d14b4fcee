// The session watchdog: time used and left, the time limit, inactivity and the lost carrier.
#include "door/watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "door/local_screen.h"
#include "sysop_fixture.h"

namespace dl {
namespace {

using WatchdogTest = SysopTest;

TEST_F(WatchdogTest, ElapsedTimeFromTheStartAcrossMidnight) {
  struct Case {
    std::array<uint16_t, 3> start;
    int hour, minute, second;
    Elapsed elapsed;
  };
  const Case cases[] = {
      {{10, 0, 0}, 10, 0, 0, {0, 0, 0}},    {{10, 0, 0}, 10, 0, 59, {0, 0, 59}},
      {{10, 0, 59}, 10, 1, 0, {0, 0, 1}},   {{10, 30, 15}, 12, 5, 10, {1, 34, 55}},
      {{23, 59, 30}, 0, 0, 10, {0, 0, 40}}, {{23, 0, 0}, 1, 30, 0, {2, 30, 0}},
  };
  for (const Case& c : cases) {
    StartSessionAt(c.start[0], c.start[1], c.start[2]);
    PassTo(c.hour, c.minute, c.second);
    const Elapsed e = ElapsedTime();
    const std::string at = Clock();
    EXPECT_EQ(e.hours, c.elapsed.hours) << at;
    EXPECT_EQ(e.minutes, c.elapsed.minutes) << at;
    EXPECT_EQ(e.seconds, c.elapsed.seconds) << at;
    EXPECT_GE(e.seconds, 0) << at;
  }
}

TEST_F(WatchdogTest, MinutesLeftCountWholeMinutesAndNeverWrap) {
  struct Case {
    int16_t time_left;
    int16_t extra;
    int minute, second;
    int32_t left;
  };
  const Case cases[] = {
      {60, 0, 0, 0, 60},        {60, 0, 0, 59, 60},      {60, 0, 1, 0, 59},
      {60, 5, 30, 0, 35},       {32766, 0, 0, 0, 32766}, {32767, 32767, 0, 0, 65534},
      {32767, 0, 1, 30, 32766}, {-5, 0, 0, 0, -5},
  };
  for (const Case& c : cases) {
    Session().TimeLeft = c.time_left;
    Session().ExtraMinutes = c.extra;
    StartSessionAt(10, 0, 0);
    PassTo(10, c.minute, c.second);
    EXPECT_EQ(MinutesLeft(), c.left) << c.time_left << " at " << Clock();
  }
}

// A wait with no key: the third change of the clock's minute ends the run, wherever in the
// minute the wait began.
TEST_F(WatchdogTest, InactivityEndsAtTheThirdChangeOfTheMinute) {
  for (int second : {0, 30, 59}) {
    clock_.Set(10, 0, second);
    Colours().CurrentFore = 7;
    TakeSent();
    EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
    EXPECT_EQ(Clock(), "10:03:00") << "wait begun at second " << second;
    const std::string sent = TakeSent();
    EXPECT_NE(sent.find("\r\n\r\n\x1b[1;36m  Ack!  Apperently you didn't find this very exciting, "
                        "because\r\n  you have obviously fallen asleep.  Please come back "
                        "sometime when\r\n  you feel like actually doing something.\r\n\r\n"),
              std::string::npos)
        << sent;
  }
}

// The fixture's idle, which sets the time of day once the monotonic clock reaches a moment:
// the clock set back or on (a time server's step, a resume from suspend) in the middle of a wait.
class ClockSettingIdle final : public pc::Idle {
 public:
  ClockSettingIdle(pc::FakeIdle& idle, pc::FakeClock& clock, uint64_t at_ms, pc::DosTime to)
      : idle_(idle), clock_(clock), at_ms_(at_ms), to_(to) {}
  void Pause() override {
    idle_.Pause();
    SetWhenDue();
  }
  void NotePoll() override {
    idle_.NotePoll();
    SetWhenDue();
  }
  void NoteActivity() override { idle_.NoteActivity(); }
  void DueAt(uint64_t ms) override { idle_.DueAt(ms); }
  bool SleepUntil(uint64_t until_ms) override {
    const bool slept =
        idle_.SleepUntil(std::min(until_ms, at_ms_ > clock_.MonotonicMs() ? at_ms_ : until_ms));
    SetWhenDue();
    return slept;
  }

 private:
  void SetWhenDue() {
    if (set_ || clock_.MonotonicMs() < at_ms_) return;
    set_ = true;
    clock_.Set(to_.hour, to_.minute, to_.second, to_.hundredths);
  }
  pc::FakeIdle& idle_;
  pc::FakeClock& clock_;
  uint64_t at_ms_;
  pc::DosTime to_;
  bool set_ = false;
};

// The clock set back or on during a key wait neither ends it early nor stretches it: the wait
// begun at 10:00:30 ends two and a half minutes later, at the third change of the minute it
// would have seen.
TEST_F(WatchdogTest, InactivityIsCountedThroughAClockSetBackOrOn) {
  const pc::DosTime steps[] = {{9, 0, 0, 0}, {11, 0, 0, 0}, {10, 5, 0, 0}, {10, 0, 59, 90}};
  for (const pc::DosTime& to : steps) {
    clock_.Set(10, 0, 30);
    const uint64_t start = clock_.MonotonicMs();
    ClockSettingIdle setting(idle_, clock_, start + 30000, to);
    pc::Machine machine = pc::TheMachine();
    machine.idle = &setting;
    pc::MachineScope scope(machine);
    TakeSent();
    EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
    EXPECT_EQ(clock_.MonotonicMs() - start, 150000u) << int{to.hour} << ":" << int{to.minute};
    EXPECT_NE(TakeSent().find("fallen asleep"), std::string::npos);
  }
}

// The time used runs on the monotonic clock: a clock set back over the start (which the time of
// day would read as a day gone) or on by hours takes no minute from the caller.
TEST_F(WatchdogTest, AClockSetBackOrOnTakesNoTimeAndGivesNone) {
  StartSessionAt(10, 0, 30);
  Session().TimeLeft = 60;
  clock_.AdvanceMs(30000);
  clock_.Set(9, 59, 0);
  EXPECT_EQ(MinutesLeft(), 60);
  EXPECT_EQ(ElapsedTime().seconds, 30);
  clock_.Set(14, 0, 0);
  EXPECT_EQ(MinutesLeft(), 60);
  clock_.AdvanceMs(30000);
  EXPECT_EQ(MinutesLeft(), 59);
  EXPECT_EQ(ElapsedTime().minutes, 1);
  EXPECT_EQ(HaltCode([] { CheckTimeLimit(); }), -1);
}

TEST_F(WatchdogTest, EveryKeyStartsTheInactivityCountAgain) {
  clock_.Set(10, 0, 50);
  script_.Remote("a");
  EXPECT_EQ(WaitRawKey(), 'a');
  clock_.Set(10, 2, 59);  // two changes since the first wait began, none in the next one yet
  EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
  EXPECT_EQ(Clock(), "10:05:00");
}

TEST_F(WatchdogTest, TimeLimitEndsAtTheStatusUpdateWithoutAWord) {
  struct Case {
    int16_t time_left;
    int16_t extra;
    std::string ends_at;
  };
  const Case cases[] = {
      {1, 0, "10:00:00"},  // at once, at the first status update
      {2, 0, "10:01:00"},  // once one whole minute has passed
      {2, 1, "10:02:00"},
  };
  for (const Case& c : cases) {
    StartSessionAt(10, 0, 0);
    Session().TimeLeft = c.time_left;
    Session().ExtraMinutes = c.extra;
    TakeSent();
    HideCursor();
    EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
    EXPECT_EQ(Clock(), c.ends_at) << c.time_left << "+" << c.extra;
    EXPECT_EQ(TakeSent(), "");
    EXPECT_EQ(screen_.CursorShape() & 0x2000, 0) << "the cursor is shown again";
  }
}

TEST_F(WatchdogTest, AHugeTimeLeftIsALotOfTimeNotAnEnd) {
  for (int16_t time_left : {int16_t{32765}, int16_t{32766}, int16_t{32767}}) {
    Session().TimeLeft = time_left;
    StartSessionAt(10, 0, 0);
    line_.Feed("k");
    EXPECT_EQ(HaltCode([] { KeyWaiting(); }), -1);
    EXPECT_EQ(HaltCode([] { EXPECT_EQ(WaitRawKey(), 'k'); }), -1) << time_left;
    EXPECT_EQ(TakeSent(), "");
    EXPECT_GT(MinutesLeft(), 32000);
  }
}

TEST_F(WatchdogTest, LostCarrierIsToldOnTheLocalScreenOnly) {
  line_.Hangup();
  screen_.GotoXY(1, 3);
  EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(line_.dropped(), 0u);  // nothing was written to the hung-up line either
  EXPECT_EQ(LocalRow(4), "Carrier Dropped, returning to BBS.");
  EXPECT_EQ(screen_.WhereY(), 5);

  EXPECT_EQ(HaltCode([] { KeyWaiting(); }), 0);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(line_.dropped(), 0u);
}

TEST_F(WatchdogTest, ALocalRunNeverLooksAtTheCarrier) {
  Session().Local = true;
  line_.Hangup();
  script_.Local('x');
  EXPECT_EQ(HaltCode([] { EXPECT_EQ(WaitRawKey(), 'x'); }), -1);
  EXPECT_EQ(HaltCode([] { KeyWaiting(); }), -1);
}

}  // namespace
}  // namespace dl
