// Idle: DOS programs poll, and this is where a poll with nothing to do gives the processor back.
// Busy waits call Pause on every pass; status reads call NotePoll, and a long run of them with
// no activity between is treated as a wait as well.
#pragma once

#include <cstdint>
#include <vector>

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
};

// Polls that make one pause: a key wait loop reads a few statuses per pass.
constexpr uint32_t kPollsPerPause = 64;

// Blocks in poll() on every registered input, woken at once by input. A pause sleeps about a
// millisecond; once the program has found nothing to do for a while (a caller sitting at a
// prompt), pauses grow to the long sleep, so that a waiting door costs next to nothing.
class RealIdle final : public Idle {
 public:
  void Pause() override;
  void NotePoll() override;
  void NoteActivity() override {
    polls_ = 0;
    quiet_pauses_ = 0;
  }
  void AddWakeFd(int fd);
  void RemoveWakeFd(int fd);
  uint64_t pauses() const { return pauses_; }
  // A program that must see the clock finely (a retrace wait) keeps every pause short.
  void set_long_sleep_ms(int ms) { long_sleep_ms_ = ms; }

 private:
  std::vector<int> wake_fds_;
  uint32_t polls_ = 0;
  uint32_t quiet_pauses_ = 0;
  uint64_t pauses_ = 0;
  int long_sleep_ms_ = 25;
};

// Quiet pauses of a millisecond before the pauses grow long.
constexpr uint32_t kShortPauses = 50;

// For tests: a pause moves the fake clock on by a fixed step instead of sleeping.
class FakeIdle final : public Idle {
 public:
  explicit FakeIdle(FakeClock& clock, uint32_t step_ms = 10) : clock_(clock), step_ms_(step_ms) {}
  void Pause() override;
  void NotePoll() override;
  void NoteActivity() override { polls_ = 0; }
  uint64_t pauses() const { return pauses_; }

 private:
  FakeClock& clock_;
  uint32_t step_ms_;
  uint32_t polls_ = 0;
  uint64_t pauses_ = 0;
};

// Convenience for the platform's own status reads: notes a poll on the installed idle, if any.
void NotePoll();
void NoteActivity();

}  // namespace pc
