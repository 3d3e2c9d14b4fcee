#include "platform/idle.h"

#include <poll.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "platform/serial_board.h"
#include "platform/text_screen.h"

namespace pc {

void RealIdle::BeforeWait() {
  polls_ = 0;
  CheckTermination();
  // The local screen is brought up to date, and the caller gets what was sent, whenever the
  // program waits.
  if (TextScreen* screen = TheMachine().screen) screen->Present();
  if (SerialBoard* board = TheMachine().serial) board->FlushLines();
}

bool RealIdle::Block(int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(wake_fds_.size() + output_fds_.size());
  const SerialBoard* board = TheMachine().serial;
  // A negative descriptor is passed over by poll: a line whose input is held wakes nothing.
  for (int fd : wake_fds_) {
    fds.push_back(pollfd{board != nullptr && board->InputHeld(fd) ? -1 : fd, POLLIN, 0});
  }
  // A line that has not taken all it was sent wakes the wait when it can take more.
  for (int fd : output_fds_) fds.push_back(pollfd{fd, POLLOUT, 0});
  output_fds_.clear();
  bool woken = false;
  if (poll(fds.data(), fds.size(), timeout_ms) > 0) {
    for (size_t i = 0; i < wake_fds_.size(); ++i) woken = woken || fds[i].revents != 0;
  }
  CheckTermination();
  // The serial lines are read while the program waits, as the UART would receive them.
  if (SerialBoard* serial = TheMachine().serial) serial->Poll();
  return woken;
}

void RealIdle::Pause() {
  ++pauses_;
  BeforeWait();
  int sleep_ms = quiet_pauses_ < kShortPauses ? 1 : long_sleep_ms_;
  if (quiet_pauses_ < kShortPauses) ++quiet_pauses_;
  if (Block(sleep_ms)) quiet_pauses_ = 0;
}

bool RealIdle::SleepUntil(uint64_t until_ms) {
  BeforeWait();
  // Input that a line has read ahead of the UART shows on no descriptor: it moves in first, and
  // then there is no sleeping.
  const uint64_t activity = activity_;
  if (SerialBoard* board = TheMachine().serial) board->Poll();
  const uint64_t now = clock().MonotonicMs();
  uint64_t end = std::min({until_ms, due_ms_, now + kLongestSleepMs});
  output_fds_.clear();
  if (SerialBoard* board = TheMachine().serial; board != nullptr && board->OutputWaiting()) {
    if (!board->OutputWakeFds(output_fds_)) end = std::min(end, now + kOutputWaitingSleepMs);
  }
  due_ms_ = kNeverDue;
  if (activity_ != activity || end <= now) {
    output_fds_.clear();
    return true;
  }
  ++sleeps_;
  if (Block(static_cast<int>(end - now))) ++input_wakes_;
  return true;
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

bool FakeIdle::SleepUntil(uint64_t until_ms) {
  if (!sleeping_) return false;
  CheckTermination();
  if (SerialBoard* board = TheMachine().serial) board->FlushLines();
  const uint64_t now = clock_.MonotonicMs();
  const uint64_t end = std::min({until_ms, due_ms_, now + kLongestSleepMs});
  due_ms_ = kNeverDue;
  if (end > now) {
    ++sleeps_;
    clock_.AdvanceMs(end - now);
  }
  if (SerialBoard* board = TheMachine().serial) board->Poll();
  return true;
}

void FakeIdle::NotePoll() {
  if (++polls_ >= kPollsPerPause) Pause();
}

void DueAt(uint64_t ms) {
  if (Idle* idle = TheMachine().idle) idle->DueAt(ms);
}

}  // namespace pc
