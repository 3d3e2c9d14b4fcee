// A machine for start-up tests: a fake clock and idle, a headless text screen, and the halt
// turned into an exception so that a test sees the exit code.
#pragma once

#include <string>

#include "door/door_state.h"
#include "door/session_info.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"
#include "tests/support/halt_code.h"
#include "tests/support/screen_rows.h"

namespace dl {

class SessionTestMachine {
 public:
  SessionTestMachine()
      : clock_(10, 0, 0),
        idle_(clock_),
        scope_(pc::Machine{.clock = &clock_, .idle = &idle_, .screen = &screen_}) {
    pc::ClearExitProcsForTests();
    ResetDoorStateForTests();
  }

  // One row of the local screen (from 1), trailing blanks removed.
  std::string Row(int row) { return testing_support::ScreenRow(screen_, row); }
  uint8_t AttrAt(int col, int row) { return screen_.AttrAt(col, row); }
  // The whole screen as rows joined by line ends, for searching.
  std::string ScreenText() {
    std::string text;
    for (int row = 1; row <= pc::kScreenRows; ++row) text += Row(row) + "\n";
    return text;
  }
  uint64_t ClockMs() { return clock_.MonotonicMs(); }
  pc::FakeClock& clock() { return clock_; }
  pc::MemoryTextScreen& screen() { return screen_; }

 protected:
  pc::FakeClock clock_;
  pc::FakeIdle idle_;
  pc::MemoryTextScreen screen_;
  pc::MachineScope scope_;
};

using testing_support::HaltCode;

}  // namespace dl
