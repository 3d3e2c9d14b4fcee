// Sleeping until something is due: the fake moves its clock to the end of a sleep, the real one
// blocks on the machine's inputs and wakes at once for input, for a due time, and not at all for
// input a line already holds.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/console_keyboard.h"
#include "platform/idle.h"
#include "platform/line_fake.h"
#include "platform/line_fd.h"
#include "platform/machine.h"
#include "platform/serial_board.h"

namespace pc {
namespace {

TEST(FakeIdleSleep, CannotSleepUnlessTold) {
  FakeClock clock(10, 0, 0);
  FakeIdle idle(clock);
  EXPECT_FALSE(idle.SleepUntil(clock.MonotonicMs() + 300));
  EXPECT_EQ(clock.MonotonicMs(), 0u);
  EXPECT_EQ(idle.sleeps(), 0u);
}

TEST(FakeIdleSleep, EndsAtTheFirstDueTimeAndNoLaterThanTheLongestSleep) {
  struct Case {
    uint64_t due_ms;  // announced before the sleep; kNeverDue: none
    uint64_t until_ms;
    uint64_t ends_ms;
  };
  const Case cases[] = {
      {kNeverDue, 300, 300}, {120, 300, 120},  // a key announced to come sooner
      {500, 300, 300},       {kNeverDue, kNeverDue, kLongestSleepMs},
      {50, 20, 20},
  };
  for (const Case& c : cases) {
    FakeClock clock(10, 0, 0);
    FakeIdle idle(clock);
    MachineScope scope(Machine{.clock = &clock, .idle = &idle});
    idle.set_sleeping(true);
    if (c.due_ms != kNeverDue) DueAt(c.due_ms);
    EXPECT_TRUE(idle.SleepUntil(c.until_ms));
    EXPECT_EQ(clock.MonotonicMs(), c.ends_ms) << c.due_ms << " " << c.until_ms;
    // A due time holds for one sleep only.
    EXPECT_TRUE(idle.SleepUntil(c.ends_ms + 300));
    EXPECT_EQ(clock.MonotonicMs(), c.ends_ms + 300);
  }
}

// The real idle on the real clock, woken through a pipe as by a line or the console.
class RealIdleSleep : public ::testing::Test {
 protected:
  RealIdleSleep() : scope_(Machine{.clock = &clock_, .idle = &idle_}) {
    EXPECT_EQ(pipe(fds_), 0);
    idle_.AddWakeFd(fds_[0]);
  }
  ~RealIdleSleep() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  // How long a sleep that could last a minute really lasted, in milliseconds.
  uint64_t SleepAMinute() {
    const uint64_t start = clock_.MonotonicMs();
    EXPECT_TRUE(idle_.SleepUntil(start + kMinuteMs));
    return clock_.MonotonicMs() - start;
  }

  static constexpr uint64_t kMinuteMs = 60000;
  RealClock clock_;
  RealIdle idle_;
  int fds_[2] = {-1, -1};
  MachineScope scope_;
};

TEST_F(RealIdleSleep, InputWakesItAtOnce) {
  std::thread typist([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(write(fds_[1], "k", 1), 1);
  });
  SleepAMinute();
  typist.join();
  EXPECT_EQ(idle_.sleeps(), 1u);
  EXPECT_EQ(idle_.input_wakes(), 1u);
}

TEST_F(RealIdleSleep, ADueTimeEndsItBeforeTheLongestSleep) {
  DueAt(clock_.MonotonicMs() + 30);
  const uint64_t slept = SleepAMinute();
  EXPECT_GE(slept, 30u);
  EXPECT_LT(slept, kLongestSleepMs);
  EXPECT_EQ(idle_.input_wakes(), 0u);
}

TEST_F(RealIdleSleep, NoSleepWhenTheTimeHasCome) {
  EXPECT_TRUE(idle_.SleepUntil(clock_.MonotonicMs()));
  EXPECT_EQ(idle_.sleeps(), 0u);
}

TEST_F(RealIdleSleep, InputALineHasReadAheadMovesInInsteadOfASleep) {
  FakeLine line;
  SerialLines lines;
  lines.Attach(1, &line);
  SerialBoard board(lines, clock_);
  MachineScope with_board(Machine{.clock = &clock_, .idle = &idle_, .serial = &board});
  inb(0x3F8 + uart_reg::kLineStatus);  // the program has started using COM1
  line.Feed("x");
  SleepAMinute();
  EXPECT_EQ(idle_.sleeps(), 0u);
  EXPECT_TRUE(board.uart(1).receive_ready());
}

TEST_F(RealIdleSleep, OutputACallerHasNotTakenWakesItWhenTheCallerTakesMore) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  FdLine line(pair[1], pair[1], true);
  SerialLines lines;
  lines.Attach(1, &line);
  SerialBoard board(lines, clock_);
  MachineScope with_board(Machine{.clock = &clock_, .idle = &idle_, .serial = &board});
  // More than the socket holds: the rest waits in the line.
  const std::vector<uint8_t> screen(1 << 20, 'x');
  line.Write(screen.data(), screen.size());
  line.Flush();
  ASSERT_TRUE(line.OutputWaiting());
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // All the socket holds: a socket tells it can take more once a good part of it is free.
    char buffer[1 << 16];
    while (recv(pair[0], buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
  });
  const uint64_t slept = SleepAMinute();
  caller.join();
  // One sleep, until the caller read: not a wake every few milliseconds to try again.
  EXPECT_GE(slept, 90u);
  EXPECT_LT(slept, kLongestSleepMs);
  EXPECT_EQ(idle_.sleeps(), 1u);
  EXPECT_EQ(idle_.input_wakes(), 0u);
  close(pair[0]);
}

// Remembers what was announced as due.
class DueRecorder final : public Idle {
 public:
  void Pause() override {}
  void NotePoll() override {}
  void NoteActivity() override {}
  void DueAt(uint64_t ms) override { due_ms = ms; }
  uint64_t due_ms = kNeverDue;
};

TEST(ConsoleKeyboardDue, AnUnfinishedEscIsDueWhenItsTimeRunsOut) {
  RealClock clock;
  DueRecorder idle;
  MachineScope scope(Machine{.clock = &clock, .idle = &idle});
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ConsoleKeyboard keyboard(fds[0]);
  ASSERT_EQ(write(fds[1], "\x1b", 1), 1);
  const uint64_t before = clock.MonotonicMs();
  EXPECT_FALSE(keyboard.KeyWaiting());
  EXPECT_GE(idle.due_ms, before + kEscTimeoutMs);
  EXPECT_LE(idle.due_ms, clock.MonotonicMs() + kEscTimeoutMs);
  // Nothing waits once a whole sequence has come: nothing more is announced.
  ASSERT_EQ(write(fds[1], "[A", 2), 2);
  idle.due_ms = kNeverDue;
  EXPECT_TRUE(keyboard.KeyWaiting());
  EXPECT_EQ(idle.due_ms, kNeverDue);
  close(fds[0]);
  close(fds[1]);
}

}  // namespace
}  // namespace pc
