// A fake machine for the door's output and input: fake clock, idle, keyboard, a headless text
// screen, and a caller on COM1 reached through a FOSSIL driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "comm/comm_state.h"
#include "comm/fossil.h"
#include "comm/port_layer.h"
#include "door/ansi_colour.h"
#include "door/door_state.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/output.h"
#include "door/session_info.h"
#include "platform/clock.h"
#include "platform/fossil_service.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/line_fake.h"
#include "platform/machine.h"
#include "platform/multitasker.h"
#include "platform/serial_lines.h"
#include "platform/text_screen_memory.h"
#include "tests/support/screen_rows.h"
#include "tests/support/test_session.h"

namespace dl {

// A remote ANSI caller at 10:00:00, start-up done: colours on, echo on, grey on blue.
class DoorIoTest : public ::testing::Test {
 protected:
  DoorIoTest()
      : idle_(clock_),
        scope_(pc::Machine{.clock = &clock_,
                           .idle = &idle_,
                           .screen = &screen_,
                           .keyboard = &keyboard_,
                           .fossil = &fossil_}) {
    ResetDoorStateForTests();
    ResetCommStateForTests();
    testing_support::StartTestSession();
    screen_.SetWindow(pc::Window{1, 1, 80, 24});
    screen_.SetTextAttr(0x17);
    // A test that scripted too few keys fails after an hour of the fake clock.
    line_.SetDeadline(clock_, clock_.MonotonicMs() + 60 * 60 * 1000);
    lines_.Attach(1, &line_);
    SelectFossil();
  }
  ~DoorIoTest() override {
    ResetDoorStateForTests();
    ResetCommStateForTests();
  }

  // What the local door window shows on a row, trailing blanks dropped.
  std::string LocalRow(int row) const { return testing_support::ScreenRow(screen_, row); }
  // Takes what was sent so far.
  std::string TakeSent() { return line_.Take(); }
  void PressLocal(uint8_t ch, uint8_t scan = 0) { keyboard_.Push(pc::KeyEvent{ch, scan}); }

  pc::FakeClock clock_{10, 0, 0};
  pc::FakeIdle idle_;
  pc::FakeKeyboard keyboard_;
  pc::MemoryTextScreen screen_;
  pc::FakeLine line_;  // the caller's end of COM1
  pc::SerialLines lines_;
  pc::FossilService fossil_{lines_, true};

 private:
  pc::MachineScope scope_;
};

// The machine a fixture has set up, with a multitasker and another keyboard in it.
class HostAndKeyboardScope {
 public:
  HostAndKeyboardScope(pc::Multitasker& host, pc::Keyboard& keyboard)
      : scope_(With(host, keyboard)) {}

 private:
  static pc::Machine With(pc::Multitasker& host, pc::Keyboard& keyboard) {
    pc::Machine machine = pc::TheMachine();
    machine.multitasker = &host;
    machine.keyboard = &keyboard;
    return machine;
  }
  pc::MachineScope scope_;
};

}  // namespace dl
