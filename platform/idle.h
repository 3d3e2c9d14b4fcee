// Idle: DOS programs poll, and this is where a poll with nothing to do gives the processor back.
// Busy waits call Pause on every pass; status reads call NotePoll, and a long run of them with
// no activity between is treated as a wait as well. A wait that knows when its next thing is due
// sleeps until then instead, woken at once by input.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine.h"

namespace pc {

class FakeClock;

class Idle {
 public:
  virtual ~Idle() = default;
  // One pass of a busy wait that found nothing to do.
  virtual void Pause() = 0;
  // A status read (keyboard, line status, clock). Enough of these in a row count as a Pause.
  virtual void NotePoll() = 0;
  // A key or a byte moved: the program is working, so the run of polls starts again.
  virtual void NoteActivity() = 0;
  // Something the program shows or checks may change at this monotonic time (an unfinished key
  // sequence times out, say): the next sleep ends by then.
  virtual void DueAt(uint64_t ms) { (void)ms; }
  // Nothing can change for the program before the monotonic time until_ms unless input arrives:
  // sleeps until the first of the two. Answers false for an idle that cannot sleep (the program
  // goes on polling); true when it slept, or found input or the time already there.
  virtual bool SleepUntil(uint64_t until_ms) {
    (void)until_ms;
    return false;
  }
};

// No time at all: a sleep with nothing due.
constexpr uint64_t kNeverDue = ~uint64_t{0};

// Polls that make one pause: a key wait loop reads a few statuses per pass.
constexpr uint32_t kPollsPerPause = 64;

// Blocks in poll() on every registered input, woken at once by input. A sleep lasts until its end
// or the first due time, a second at most. A pause sleeps about a millisecond; once a busy wait has
// found nothing to do for a while, pauses grow to the long sleep.
class RealIdle final : public Idle {
 public:
  void Pause() override;
  void NotePoll() override;
  void NoteActivity() override {
    polls_ = 0;
    quiet_pauses_ = 0;
    ++activity_;
  }
  void DueAt(uint64_t ms) override { due_ms_ = ms < due_ms_ ? ms : due_ms_; }
  bool SleepUntil(uint64_t until_ms) override;
  void AddWakeFd(int fd);
  void RemoveWakeFd(int fd);
  uint64_t pauses() const { return pauses_; }
  uint64_t sleeps() const { return sleeps_; }
  uint64_t input_wakes() const { return input_wakes_; }
  // A program that must see the clock finely (a retrace wait) keeps every pause short.
  void set_long_sleep_ms(int ms) { long_sleep_ms_ = ms; }

 private:
  // Draws the screen and sends what the program has sent: it is about to wait.
  void BeforeWait();
  // Blocks on the wake descriptors (and the lines that wait to take more output) for up to
  // timeout_ms; true when input woke it.
  bool Block(int timeout_ms);

  std::vector<int> wake_fds_;
  std::vector<int> output_fds_;  // for the next sleep: lines with bytes their end has not taken
  uint32_t polls_ = 0;
  uint32_t quiet_pauses_ = 0;
  uint64_t pauses_ = 0;
  uint64_t sleeps_ = 0;
  uint64_t input_wakes_ = 0;  // sleeps that input ended
  uint64_t activity_ = 0;
  uint64_t due_ms_ = kNeverDue;
  int long_sleep_ms_ = 25;
};

// The longest sleep: a carrier that shows only on a modem's status lines, and a termination
// signal that came just before the sleep began, are noticed within this.
constexpr uint64_t kLongestSleepMs = 1000;
// A sleep while a caller has not yet taken what was sent comes back this soon to send more,
// unless the line tells when it can take more.
constexpr uint64_t kOutputWaitingSleepMs = 5;

// Quiet pauses of a millisecond before the pauses grow long.
constexpr uint32_t kShortPauses = 50;

// For tests: a pause moves the fake clock on by a fixed step instead of sleeping. It cannot
// sleep unless told to; then a sleep moves the clock to its end (the first due time, which is
// how a test's input announces when it comes, and no later than the longest sleep).
class FakeIdle final : public Idle {
 public:
  explicit FakeIdle(FakeClock& clock, uint32_t step_ms = 10) : clock_(clock), step_ms_(step_ms) {}
  void Pause() override;
  void NotePoll() override;
  void NoteActivity() override { polls_ = 0; }
  void DueAt(uint64_t ms) override { due_ms_ = ms < due_ms_ ? ms : due_ms_; }
  bool SleepUntil(uint64_t until_ms) override;
  void set_sleeping(bool sleeping) { sleeping_ = sleeping; }
  uint64_t pauses() const { return pauses_; }
  uint64_t sleeps() const { return sleeps_; }

 private:
  FakeClock& clock_;
  uint32_t step_ms_;
  uint32_t polls_ = 0;
  uint64_t pauses_ = 0;
  uint64_t sleeps_ = 0;
  uint64_t due_ms_ = kNeverDue;
  bool sleeping_ = false;
};

// Convenience for the platform's own status reads: notes a poll on the installed idle, if any.
// Inline: a driver's status reads come here for every byte it sends.
inline void NotePoll() {
  if (Idle* idle = TheMachine().idle) idle->NotePoll();
}
inline void NoteActivity() {
  if (Idle* idle = TheMachine().idle) idle->NoteActivity();
}
void DueAt(uint64_t ms);

}  // namespace pc
