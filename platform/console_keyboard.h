// The real keyboard: the console terminal's input in raw mode, turned into BIOS key events.
// Without a console it is a keyboard nobody types on.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/console_keys.h"
#include "platform/keyboard.h"

namespace pc {

// Keys waiting for the program beyond which the terminal is not read.
constexpr size_t kKeysAhead = 64;

class ConsoleKeyboard final : public Keyboard {
 public:
  // in_fd -1: no console. on_hangup runs once when the terminal goes away (a hang-up, the end
  // of its input, a read error).
  explicit ConsoleKeyboard(int in_fd, std::function<void()> on_hangup = {});

  bool KeyWaiting() override;
  KeyEvent ReadKey() override;
  bool Gone() const override { return in_fd_ < 0 && !parser_.HasKey() && !parser_.Waiting(); }
  // The terminal is given back: no more reading from it.
  void Detach() { in_fd_ = -1; }

 private:
  // Takes what the terminal has sent so far and finishes a timed-out ESC.
  void Pump();

  int in_fd_;
  std::function<void()> on_hangup_;
  KeyParser parser_;
};

}  // namespace pc
