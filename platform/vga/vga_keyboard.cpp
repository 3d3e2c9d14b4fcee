/*
 * Keys come from the window first, then from the terminal descriptor, which is polled without
 * blocking.
 */
#include "platform/vga/vga_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include "platform/idle.h"
#include "platform/machine.h"

namespace pc {

bool VgaKeyboard::TerminalWaiting() {
  // A held or dropped descriptor is not even polled.
  if (in_fd_ < 0 || (in_fd_held_ && in_fd_held_())) return false;
  pollfd fd{in_fd_, POLLIN, 0};
  // Hang-up and error count as waiting, so the following read gets its end and drops the
  // descriptor.
  return poll(&fd, 1, 0) > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool VgaKeyboard::KeyWaiting() {
  if ((window_ != nullptr && window_->KeyWaiting()) || TerminalWaiting()) return true;
  NotePoll();
  return false;
}

KeyEvent VgaKeyboard::ReadKey() {
  for (;;) {
    if (window_ != nullptr && window_->KeyWaiting()) {
      NoteActivity();
      return window_->TakeKey();
    }
    if (TerminalWaiting()) {
      uint8_t byte = 0;
      if (read(in_fd_, &byte, 1) != 1) in_fd_ = -1;  // at its end: no more keys from there
      NoteActivity();
      return KeyEvent{byte, 0};
    }
    // Nothing from either source: the idle pause runs before asking again.
    idle().Pause();
  }
}

}  // namespace pc
