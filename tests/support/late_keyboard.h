// A sysop who presses k once the clock has passed a given time, and how often the program looked
// for a key until then.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/keyboard.h"

namespace testing_support {

class LateKeyboard final : public pc::Keyboard {
 public:
  explicit LateKeyboard(pc::Clock& clock, uint64_t key_at_ms = 0)
      : key_at_ms(key_at_ms), clock_(clock) {}
  bool KeyWaiting() override {
    pc::NotePoll();
    ++polls;
    return clock_.MonotonicMs() >= key_at_ms;
  }
  pc::KeyEvent ReadKey() override { return pc::KeyEvent{'k', 0}; }

  uint64_t key_at_ms;  // on the clock's monotonic count
  uint64_t polls = 0;

 private:
  pc::Clock& clock_;
};

}  // namespace testing_support
