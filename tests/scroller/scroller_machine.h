// A fake PC for the scroller's tests: a fake clock moved 1 ms by every idle pause (so the 70 Hz
// retrace runs in fake time), a VGA with the drawn font, a text screen and a scripted keyboard.
#pragma once

#include <functional>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"
#include "platform/vga/vga.h"

namespace dl {

// Like the fake idle, with a hook run at every pause after the clock has moved.
class ScriptedIdle final : public pc::Idle {
 public:
  explicit ScriptedIdle(pc::FakeClock& clock) : clock_(clock) {}
  void Pause() override {
    polls_ = 0;
    clock_.AdvanceMs(1);
    if (on_pause) on_pause();
  }
  void NotePoll() override {
    if (++polls_ >= pc::kPollsPerPause) Pause();
  }
  void NoteActivity() override { polls_ = 0; }
  std::function<void()> on_pause;

 private:
  pc::FakeClock& clock_;
  uint32_t polls_ = 0;
};

struct ScrollerMachine {
  pc::FakeClock clock;
  ScriptedIdle idle{clock};
  pc::Vga vga{pc::DrawnFont8x8()};
  pc::MemoryTextScreen screen;
  pc::FakeKeyboard keyboard;
  pc::MachineScope scope{pc::Machine{
      .clock = &clock, .idle = &idle, .screen = &screen, .keyboard = &keyboard, .vga = &vga}};
};

}  // namespace dl
