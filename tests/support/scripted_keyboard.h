// The keyboard a test scripts: keys read in the order they were typed. A script that runs out says
// so in one way, OutOfKeys: a read with no key left, or so many empty looks in a row that the
// program plainly waits for a key that never comes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/keyboard.h"

namespace testing_support {

struct OutOfKeys : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ScriptedKeyboard final : public pc::Keyboard {
 public:
  // Plain characters, scan codes left 0; "\r" is Enter, "\x1b" Esc, "\b" Backspace.
  ScriptedKeyboard& Type(std::string_view text);
  // An extended key: character 0 and the scan code.
  ScriptedKeyboard& Extended(uint8_t scan);
  // After the keys typed so far the terminal goes: nobody is left to type.
  ScriptedKeyboard& HangUp() {
    hangs_up_ = true;
    return *this;
  }
  bool AllTyped() const { return keys_.empty(); }
  // Called at every read, before the key is taken: what the test notes of the screen then.
  void OnRead(std::function<void()> look) { on_read_ = std::move(look); }

  bool KeyWaiting() override;
  pc::KeyEvent ReadKey() override;
  bool Gone() const override { return hangs_up_ && keys_.empty(); }

 private:
  std::deque<pc::KeyEvent> keys_;
  uint32_t idle_polls_ = 0;
  bool hangs_up_ = false;
  std::function<void()> on_read_;
};

}  // namespace testing_support
