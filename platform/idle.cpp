#include "platform/idle.h"

#include <poll.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "platform/serial_board.h"
#include "platform/text_screen.h"

namespace pc {

void RealIdle::Pause() {
  polls_ = 0;
  ++pauses_;
  CheckTermination();
  std::vector<pollfd> fds;
  fds.reserve(wake_fds_.size());
  for (int fd : wake_fds_) fds.push_back(pollfd{fd, POLLIN, 0});
  // The local screen is brought up to date, and the caller gets what was sent, whenever the
  // program waits.
  if (TextScreen* screen = TheMachine().screen) screen->Present();
  if (SerialBoard* board = TheMachine().serial) board->FlushLines();
  int sleep_ms = quiet_pauses_ < kShortPauses ? 1 : long_sleep_ms_;
  if (quiet_pauses_ < kShortPauses) ++quiet_pauses_;
  if (poll(fds.data(), fds.size(), sleep_ms) > 0) quiet_pauses_ = 0;
  CheckTermination();
  // The serial lines are read while the program waits, as the UART would receive them.
  if (SerialBoard* board = TheMachine().serial) board->Poll();
}

void RealIdle::NotePoll() {
  if (++polls_ >= kPollsPerPause) Pause();
}

void RealIdle::AddWakeFd(int fd) {
  if (std::find(wake_fds_.begin(), wake_fds_.end(), fd) == wake_fds_.end()) {
    wake_fds_.push_back(fd);
  }
}

void RealIdle::RemoveWakeFd(int fd) {
  wake_fds_.erase(std::remove(wake_fds_.begin(), wake_fds_.end(), fd), wake_fds_.end());
}

void FakeIdle::Pause() {
  polls_ = 0;
  ++pauses_;
  CheckTermination();
  if (SerialBoard* board = TheMachine().serial) board->FlushLines();
  clock_.AdvanceMs(step_ms_);
  if (SerialBoard* board = TheMachine().serial) board->Poll();
}

void FakeIdle::NotePoll() {
  if (++polls_ >= kPollsPerPause) Pause();
}

void NotePoll() {
  if (Idle* idle = TheMachine().idle) idle->NotePoll();
}

void NoteActivity() {
  if (Idle* idle = TheMachine().idle) idle->NoteActivity();
}

}  // namespace pc
