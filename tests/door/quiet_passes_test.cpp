// The key wait on a machine that sleeps: the quiet passes are slept through, and what the wait
// shows and does stays as a polling wait has it (the status line each second, ten releases to a
// multitasker in every cycle of the counter, the watchdog's ends at their times).
#include "door/quiet_passes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/local_screen.h"
#include "door/multitasker.h"
#include "platform/multitasker.h"
#include "sysop_fixture.h"

namespace dl {
namespace {

TEST(QuietPassesAhead, UpToTheStatusLineOrTheNextReleaseHeard) {
  struct Case {
    int counter;
    bool status_line_on;
    bool releases_heard;
    int ahead;
  };
  const Case cases[] = {
      {0, true, false, 0},  // the status line's own pass
      {1, true, false, 1000},
      {1000, true, false, 1},
      {1, true, true, 98},  // the release at 99
      {99, true, true, 0},
      {100, true, true, 99},
      {999, true, true, 0},  // the tenth release of the cycle
      {1000, true, true, 1},
      {0, false, false, -1},  // the counter stands still: nothing ever comes
      {0, false, true, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(QuietPassesAhead(c.counter, c.status_line_on, c.releases_heard), c.ahead)
        << c.counter << " " << c.status_line_on << " " << c.releases_heard;
  }
  EXPECT_EQ(CounterAfter(1000, 1), 0);
  EXPECT_EQ(CounterAfter(5, 94), 99);
}

// The sysop's key comes at a given time, announced as due as input on a real machine wakes a
// sleep; every pass leaves a note of the time, the status line's clock and the releases so far.
class TimedKeyboard final : public pc::Keyboard {
 public:
  struct Note {
    uint32_t ms_of_day;
    std::string status_clock;
    uint64_t releases;
  };
  TimedKeyboard(pc::FakeClock& clock, pc::MemoryTextScreen& screen, pc::Multitasker& host)
      : clock_(clock), screen_(screen), host_(host) {}
  bool KeyWaiting() override {
    std::string status;
    for (int col = 70; col <= 74; ++col) status += static_cast<char>(screen_.CharAt(col, 25));
    notes.push_back(Note{pc::MsOfDay(clock_.Time()), status, host_.slice_releases()});
    if (clock_.MonotonicMs() >= key_at_ms) return true;
    pc::DueAt(key_at_ms);
    return false;
  }
  pc::KeyEvent ReadKey() override { return pc::KeyEvent{'k', 0}; }

  uint64_t key_at_ms = pc::kNeverDue;
  std::vector<Note> notes;

 private:
  pc::FakeClock& clock_;
  pc::MemoryTextScreen& screen_;
  pc::Multitasker& host_;
};

class SleepingKeyWaitTest : public SysopTest {
 protected:
  SleepingKeyWaitTest() : scope_(host_, keys_) {
    idle_.set_sleeping(true);
    Session().Local = true;
    Multitasking() = MultitaskerFlags{};
    Multitasking().Windows = true;
  }
  ~SleepingKeyWaitTest() override { Multitasking() = MultitaskerFlags{}; }

  static uint32_t At(int hour, int minute, int second, int hundredths = 0) {
    return pc::MsOfDay(pc::DosTime{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                                   static_cast<uint8_t>(second), static_cast<uint8_t>(hundredths)});
  }

  // Releases really give the processor away: only the test of them has a host that hears them.
  pc::Multitasker host_{pc::MultitaskerKind::kNone};
  TimedKeyboard keys_{clock_, screen_, host_};

 private:
  HostAndKeyboardScope scope_;
};

TEST_F(SleepingKeyWaitTest, ShowsEachSecondAsItComesWithTenReleasesInEveryCycle) {
  host_ = pc::Multitasker(pc::MultitaskerKind::kWindows);
  PassTo(10, 0, 0, 37);
  keys_.key_at_ms = clock_.MonotonicMs() + 3130;  // at 10:00:03.50
  EXPECT_EQ(WaitRawKey(), 'k');
  EXPECT_EQ(clock_.MonotonicMs(), keys_.key_at_ms) << "the key is read the moment it comes";

  // The status line changes at each whole second; the releases of a cycle all come before it.
  struct Change {
    uint32_t ms_of_day;
    std::string status_clock;
    uint64_t releases;
  };
  std::vector<Change> changes;
  std::string shown = keys_.notes.front().status_clock;
  for (const TimedKeyboard::Note& note : keys_.notes) {
    if (note.status_clock == shown) continue;
    shown = note.status_clock;
    changes.push_back(Change{note.ms_of_day, note.status_clock, note.releases});
  }
  EXPECT_EQ(keys_.notes.front().status_clock, "59:60");
  const Change expected[] = {
      {At(10, 0, 1), "59:59", 10}, {At(10, 0, 2), "59:58", 20}, {At(10, 0, 3), "59:57", 30}};
  ASSERT_EQ(changes.size(), std::size(expected));
  for (size_t i = 0; i < changes.size(); ++i) {
    // The clock's hundredths are all the wait knows of the time: within one of the whole second.
    EXPECT_GE(changes[i].ms_of_day, expected[i].ms_of_day) << i;
    EXPECT_LE(changes[i].ms_of_day, expected[i].ms_of_day + 10) << i;
    EXPECT_EQ(changes[i].status_clock, expected[i].status_clock) << i;
    EXPECT_EQ(changes[i].releases, expected[i].releases) << i;
  }
  // Half a cycle after the last change: five releases at the pace of a millisecond a pass.
  EXPECT_EQ(host_.slice_releases(), 35u);
  // A sleep for each release and each second, not a pass at a time.
  EXPECT_LE(idle_.sleeps(), 3u * 11 + 6 + 2);
  EXPECT_LE(keys_.notes.size(), 2 * idle_.sleeps() + 2);
}

TEST_F(SleepingKeyWaitTest, WithoutAMultitaskerOnlyTheSecondsWakeIt) {
  PassTo(10, 0, 0, 50);
  keys_.key_at_ms = clock_.MonotonicMs() + 5000;
  EXPECT_EQ(WaitRawKey(), 'k');
  EXPECT_EQ(host_.slice_releases(), 0u);
  EXPECT_LE(idle_.sleeps(), 5u + 1);
  EXPECT_EQ(LocalRow(25).substr(69), "59:55");
}

TEST_F(SleepingKeyWaitTest, WithTheStatusLineOffOnlyTheMinuteAndTheLongestSleepWakeIt) {
  Session().StatusLineOn = false;
  clock_.Set(10, 0, 59, 50);
  keys_.key_at_ms = clock_.MonotonicMs() + 120 * 1000;
  EXPECT_EQ(WaitRawKey(), 'k');
  EXPECT_EQ(host_.slice_releases(), 0u) << "the counter never moves";
  EXPECT_LE(idle_.sleeps(), 120u + 3);
}

// The watchdog's ends, as a polling wait has them.
TEST_F(SleepingKeyWaitTest, InactivityEndsAtTheThirdChangeOfTheMinute) {
  Session().Local = false;  // the caller is told
  for (bool status_line_on : {true, false}) {
    for (int second : {0, 30, 59}) {
      Session().StatusLineOn = status_line_on;
      clock_.Set(10, 0, second, 99);
      EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
      EXPECT_EQ(Clock(), "10:03:00") << second << " " << status_line_on;
      EXPECT_NE(TakeSent().find("fallen asleep"), std::string::npos);
    }
  }
}

TEST_F(SleepingKeyWaitTest, TimeLimitEndsAtTheStatusLineOfTheLastWholeMinute) {
  Session().TimeLeft = 2;
  PassTo(10, 0, 0, 20);
  EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
  EXPECT_EQ(Clock(), "10:01:00");
  EXPECT_EQ(TakeSent(), "");
}

}  // namespace
}  // namespace dl
