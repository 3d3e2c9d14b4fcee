// A door session on the fake machine for the watchdog and the sysop console: the program's ends
// throw, the four hot keys are registered, and a scripted keyboard hands out the sysop's keys and
// the caller's bytes in the order a test gives them, keeping a picture of the local screen at
// every local key that is read.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "comm/port_layer.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/watchdog.h"
#include "door_io_fixture.h"
#include "platform/halt.h"

namespace dl {

class ScriptedKeyboard final : public pc::Keyboard {
 public:
  ScriptedKeyboard(FakeCallerLine& line, pc::MemoryTextScreen& screen)
      : line_(line), screen_(screen) {}

  void Local(uint8_t ch, uint8_t scan = 0) { steps_.push_back(Step{true, ch, scan, {}}); }
  void Alt(uint8_t scan) { Local(0, scan); }
  void LocalText(std::string_view text) {
    for (char c : text) Local(static_cast<uint8_t>(c));
  }
  // The caller's bytes arrive once every earlier step has been read.
  void Remote(std::string_view text) { steps_.push_back(Step{false, 0, 0, std::string(text)}); }

  bool KeyWaiting() override {
    pc::NotePoll();
    Feed();
    return !steps_.empty() && steps_.front().local && CallerQuiet();
  }
  pc::KeyEvent ReadKey() override {
    pictures.push_back(Picture());
    Feed();
    if (steps_.empty() || !steps_.front().local) throw std::runtime_error("no sysop key left");
    const Step step = steps_.front();
    steps_.pop_front();
    return pc::KeyEvent{step.ch, step.scan};
  }
  bool done() const { return steps_.empty(); }

  // The 25 rows of the local screen, trailing blanks dropped, one picture per local key read.
  std::vector<std::vector<std::string>> pictures;

 private:
  struct Step {
    bool local;
    uint8_t ch;
    uint8_t scan;
    std::string text;
  };
  bool CallerQuiet() const { return line_.incoming.empty() && !ByteWaiting(); }
  void Feed() {
    while (!steps_.empty() && !steps_.front().local && CallerQuiet()) {
      line_.Type(steps_.front().text);
      steps_.pop_front();
    }
  }
  std::vector<std::string> Picture() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= pc::kScreenRows; ++row) {
      std::string text;
      for (int col = 1; col <= pc::kScreenColumns; ++col) {
        text += static_cast<char>(screen_.CharAt(col, row));
      }
      rows.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return rows;
  }

  std::deque<Step> steps_;
  FakeCallerLine& line_;
  pc::MemoryTextScreen& screen_;
};

// A caller with an hour left who came in at 10:00:00, with the status line on.
class SysopTest : public DoorIoTest {
 protected:
  SysopTest() : script_(line_, screen_), scope_(WithScript()) {
    pc::SetHaltThrowsForTests(true);
    pc::ClearExitProcsForTests();
    StatusLine() = StatusLineState{};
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
  ~SysopTest() override {
    pc::SetHaltThrowsForTests(false);
    pc::ClearExitProcsForTests();
    StatusLine() = StatusLineState{};
    Watchdog() = WatchdogState{};
    DoorTitle() = "VESK IGM";
  }

  // The exit code when the call ends the program, -1 when it returns.
  static int HaltCode(const std::function<void()>& call) {
    try {
      call();
    } catch (const pc::Halted& halted) {
      return halted.code;
    }
    return -1;
  }
  std::string Clock() {
    const pc::DosTime t = clock_.Time();
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
    return text;
  }

  ScriptedKeyboard script_;

 private:
  pc::Machine WithScript() {
    pc::Machine machine = pc::TheMachine();
    machine.keyboard = &script_;
    return machine;
  }
  pc::MachineScope scope_;
};

}  // namespace dl
