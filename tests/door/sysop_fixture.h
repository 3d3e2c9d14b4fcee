// A door session on the fake machine for the watchdog and the sysop console: the program's ends
// throw, the four hot keys are registered, and a script of both sides hands out the sysop's keys
// and the caller's bytes in the order a test gives them, keeping a picture of the local screen at
// every local key that is read.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "comm/port_layer.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/watchdog.h"
#include "door_io_fixture.h"
#include "platform/halt.h"
#include "tests/support/halt_code.h"
#include "tests/support/screen_rows.h"
#include "tests/support/scripted_keyboard.h"

namespace dl {

using testing_support::HaltCode;

class SysopScript final : public pc::Keyboard {
 public:
  SysopScript(pc::FakeLine& line, pc::MemoryTextScreen& screen, pc::FakeClock& clock)
      : line_(line), screen_(screen), clock_(clock) {}

  void Local(uint8_t ch, uint8_t scan = 0) { steps_.push_back(Step{true, ch, scan, {}, 0}); }
  void Alt(uint8_t scan) { Local(0, scan); }
  // A local key that the sysop presses after looking at a screen for ms milliseconds.
  void LocalAfter(uint64_t ms, uint8_t ch) { steps_.push_back(Step{true, ch, 0, {}, ms}); }
  void LocalText(std::string_view text) {
    for (char c : text) Local(static_cast<uint8_t>(c));
  }
  // The caller's bytes arrive once every earlier step has been read.
  void Remote(std::string_view text) { steps_.push_back(Step{false, 0, 0, std::string(text), 0}); }
  // Nothing more comes for a while (the sysop's Esc stays alone, not the start of a sequence).
  void Pause(uint64_t ms) { steps_.push_back(Step{false, 0, 0, {}, ms}); }

  bool KeyWaiting() override {
    pc::NotePoll();
    Feed();
    // A local key replaces a caller's byte read in the same pass of the key wait, so a local key
    // comes only once the caller has been quiet for a whole pass.
    quiet_polls_ = CallerQuiet() ? quiet_polls_ + 1 : 0;
    return !steps_.empty() && steps_.front().local && quiet_polls_ >= 2;
  }
  pc::KeyEvent ReadKey() override {
    pictures.push_back(Picture());
    memories.emplace_back(screen_.Memory(), screen_.Memory() + pc::kScreenBytes);
    Feed();
    if (steps_.empty() || !steps_.front().local)
      throw testing_support::OutOfKeys("no sysop key left");
    const Step step = steps_.front();
    steps_.pop_front();
    clock_.AdvanceMs(step.pause_ms);
    return pc::KeyEvent{step.ch, step.scan};
  }
  bool done() const { return steps_.empty(); }

  // The 25 rows of the local screen, trailing blanks dropped, one picture per local key read.
  std::vector<std::vector<std::string>> pictures;
  // The text memory at the same moments, attributes included.
  std::vector<std::vector<uint8_t>> memories;

 private:
  struct Step {
    bool local;
    uint8_t ch;
    uint8_t scan;
    std::string text;
    uint64_t pause_ms;
  };
  bool CallerQuiet() const { return line_.pending_input() == 0 && !ByteWaiting(); }
  void Feed() {
    while (!steps_.empty() && !steps_.front().local && CallerQuiet()) {
      Step& step = steps_.front();
      if (step.pause_ms != 0) {
        if (paused_at_ == 0) paused_at_ = clock_.MonotonicMs() + 1;
        if (clock_.MonotonicMs() + 1 - paused_at_ < step.pause_ms) return;
        paused_at_ = 0;
      }
      line_.Feed(step.text);
      steps_.pop_front();
    }
  }
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= pc::kScreenRows; ++row) {
      rows.push_back(testing_support::ScreenRow(screen_, row));
    }
    return rows;
  }

  std::deque<Step> steps_;
  int quiet_polls_ = 0;
  uint64_t paused_at_ = 0;  // 1 + the clock when the pause at the front began; 0: none
  pc::FakeLine& line_;
  pc::MemoryTextScreen& screen_;
  pc::FakeClock& clock_;
};

// A caller with an hour left who came in at 10:00:00, with the status line on.
class SysopTest : public DoorIoTest {
 protected:
  SysopTest() : script_(line_, screen_, clock_), scope_(WithScript()) {
    pc::ClearExitProcsForTests();
    StatusLine().StatusNeedsRedraw = true;
    Watchdog().MinimumMinutes = 2;
    InitSysopKeys();
    DoorTitle() = "VESK IGM: Docklog";
    SessionInfo& s = Session();
    s.StartTime = {10, 0, 0};
    s.TimeLeft = 60;
    s.NodeNumber = 1;
    s.StatusFore = 7;
    s.StatusBack = 1;
    s.StatusLineOn = true;
    s.UserFirstName = "JOHN";
    s.UserLastName = "DOE";
  }
  ~SysopTest() override { pc::ClearExitProcsForTests(); }

  // Time passes until the clock reads the time of day given (the next such moment): both the
  // time of day and the monotonic clock move on.
  void PassTo(int hour, int minute, int second, int hundredths = 0) {
    constexpr uint64_t kMsPerDay = 24ull * 3600 * 1000;
    const pc::DosTime to{static_cast<uint8_t>(hour), static_cast<uint8_t>(minute),
                         static_cast<uint8_t>(second), static_cast<uint8_t>(hundredths)};
    clock_.AdvanceMs((pc::MsOfDay(to) + kMsPerDay - pc::MsOfDay(clock_.Time())) % kMsPerDay);
  }
  // The caller comes in afresh at this time of day.
  void StartSessionAt(int hour, int minute, int second) {
    clock_.Set(hour, minute, second);
    Session().StartTime = {static_cast<uint16_t>(hour), static_cast<uint16_t>(minute),
                           static_cast<uint16_t>(second)};
    Session().StartSecondMs = clock_.MonotonicMs();
  }

  std::string Clock() {
    const pc::DosTime t = clock_.Time();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
  }

  SysopScript script_;

 private:
  pc::Machine WithScript() {
    pc::Machine machine = pc::TheMachine();
    machine.keyboard = &script_;
    return machine;
  }
  pc::MachineScope scope_;
};

}  // namespace dl
