#include "platform/console_keyboard.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/posix_io.h"

namespace pc {

ConsoleKeyboard::ConsoleKeyboard(int in_fd, std::function<void()> on_hangup)
    : in_fd_(in_fd), on_hangup_(std::move(on_hangup)) {}

void ConsoleKeyboard::Pump() {
  // Keys the program has not taken yet hold the rest back in the terminal, which then waits,
  // as a typist at a full keyboard buffer does: what a paste brings in stays bounded.
  if (in_fd_ >= 0 && parser_.keys_waiting() < kKeysAhead) {
    pollfd fd{in_fd_, POLLIN, 0};
    if (poll(&fd, 1, 0) > 0) {
      bool gone = (fd.revents & POLLIN) == 0;
      if (!gone) {
        uint8_t bytes[64];
        const ssize_t n = read(in_fd_, bytes, sizeof bytes);
        const uint64_t now = MonotonicMs();
        for (ssize_t i = 0; i < n; ++i) parser_.Feed(bytes[i], now);
        // The end of input, or an error other than "nothing yet": the terminal is gone too.
        gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
      }
      if (gone) {
        // Stop listening, or every idle pause would wake at once.
        in_fd_ = -1;
        if (on_hangup_) on_hangup_();
      }
    }
  }
  parser_.Tick(MonotonicMs());
  // A lone ESC becomes the Esc key when its time runs out, so a sleeping wait must wake for it.
  if (parser_.Waiting()) DueAt(parser_.TimesOutAt());
}

bool ConsoleKeyboard::KeyWaiting() {
  Pump();
  if (parser_.HasKey()) return true;
  NotePoll();
  return false;
}

KeyEvent ConsoleKeyboard::ReadKey() {
  Pump();
  while (!parser_.HasKey()) {
    if (Gone()) return KeyEvent{};
    // Only a key can end this wait: sleep until one comes (or an ESC's time runs out).
    if (!idle().SleepUntil(kNeverDue)) idle().Pause();
    Pump();
  }
  NoteActivity();
  return parser_.NextKey();
}

}  // namespace pc
