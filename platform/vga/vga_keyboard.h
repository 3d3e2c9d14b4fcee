// The scroller machine's keyboard: keys typed into the window, and bytes waiting on the terminal,
// which asking does not read, so a key the program leaves unread is the shell's when it ends.
#pragma once

#include <functional>
#include <utility>

#include "platform/keyboard.h"
#include "platform/vga/vga_window.h"

namespace pc {

class VgaKeyboard final : public Keyboard {
 public:
  // in_fd -1: no terminal; window may be null. While in_fd_held answers true, in_fd is not
  // looked at (a snapshot still to come when an end of input would end the run at once).
  VgaKeyboard(int in_fd, VgaWindow* window, std::function<bool()> in_fd_held = {})
      : in_fd_(in_fd), window_(window), in_fd_held_(std::move(in_fd_held)) {}

  // A terminal at its end (or hung up) counts as a key: nothing more can come from it.
  bool KeyWaiting() override;
  // One byte from the terminal as the character, or the window's key.
  KeyEvent ReadKey() override;

 private:
  bool TerminalWaiting();
  int in_fd_;
  VgaWindow* window_;
  std::function<bool()> in_fd_held_;
};

}  // namespace pc
