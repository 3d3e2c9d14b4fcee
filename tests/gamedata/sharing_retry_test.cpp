#include "gamedata/sharing_retry.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <vector>

#include "gamedata/share_mode.h"
#include "platform/dos_real.h"
#include "platform/halt.h"
#include "tests/support/other_node.h"
#include "tests/support/temp_game_dir.h"

namespace {

using pc::dos_error::kAccessDenied;
using pc::dos_error::kFileNotFound;
using pc::dos_error::kOk;

// An operation that answers `refusal` until the fake clock reaches `until_ms` after its start,
// then 0; it counts its attempts.
struct Refuser {
  pc::FakeClock& clock;
  uint16_t refusal;
  uint64_t until_ms;
  uint64_t start_ms = clock.MonotonicMs();
  int attempts = 0;
  uint16_t operator()() {
    ++attempts;
    return clock.MonotonicMs() - start_ms < until_ms ? refusal : kOk;
  }
};

struct RetryCase {
  const char* what;
  bool any_error;  // the GAME.DAT loop
  uint16_t refusal;
  uint64_t refused_ms;
  uint16_t result;
  int attempts;  // 0: at most one after each look at the holder
  uint64_t waited_ms;
};

// A refusal is tried again soon after the holder lets go (here, with no holder to look at, after
// each look), within the longest look; the other results of GAME.DAT's loop wait half a second.
TEST(SharingRetry, TriesAgainSoonAfterARefusalForTenSeconds) {
  constexpr uint64_t kForever = 60000;
  constexpr uint64_t kLimitMs = 10000;
  constexpr int kMostAttempts = kLimitMs / dl::kReleaseLongestLookMs + 8;
  const RetryCase cases[] = {
      {"free at once", false, kAccessDenied, 0, kOk, 1, 0},
      {"held 3 s", false, kAccessDenied, 3000, kOk, 0, 3000},
      {"held for good", false, kAccessDenied, kForever, kAccessDenied, 0, kLimitMs},
      {"not found ends at once", false, kFileNotFound, kForever, kFileNotFound, 1, 0},
      {"GAME.DAT: not found retried", true, kFileNotFound, kForever, kFileNotFound, 20, kLimitMs},
      {"GAME.DAT: held 1 s", true, kAccessDenied, 1000, kOk, 0, 1000},
  };
  for (const char* start : {"noon", "just before midnight"}) {
    for (const RetryCase& c : cases) {
      pc::TempGameDir game;
      if (start[0] == 'n') {
        game.clock().Set(12, 0, 0);
      } else {
        game.clock().Set(23, 59, 55);
      }
      Refuser refuser{game.clock(), c.refusal, c.refused_ms};
      const uint64_t before = game.clock().MonotonicMs();
      const dl::SharingOperation operation = [&] { return refuser(); };
      const uint16_t result =
          c.any_error ? dl::SharingRetryAnyError(operation) : dl::SharingRetry(operation);
      const uint64_t waited = game.clock().MonotonicMs() - before;
      EXPECT_EQ(result, c.result) << c.what << ", " << start;
      if (c.attempts > 0) {
        EXPECT_EQ(refuser.attempts, c.attempts) << c.what << ", " << start;
      } else {
        EXPECT_GT(refuser.attempts, 2) << c.what << ", " << start;
        EXPECT_LE(refuser.attempts, kMostAttempts) << c.what << ", " << start;
      }
      if (c.result == kOk && c.refused_ms > 0) {
        EXPECT_GE(waited, c.waited_ms) << c.what << ", " << start;
        EXPECT_LE(waited, c.waited_ms + dl::kReleaseLongestLookMs) << c.what << ", " << start;
      } else {
        EXPECT_EQ(waited, c.waited_ms) << c.what << ", " << start;
      }
    }
  }
}

// The time of day set back or on (an NTP step, a resume from suspend) during the retry is no
// time gone: a file held for 3 s is still got, and one held for good is waited for 10 s.
TEST(SharingRetry, AClockSetBackOrOnIsNoTimeOut) {
  struct Step {
    const char* what;
    int hour, minute, second;
  };
  const Step steps[] = {
      {"back an hour", 11, 0, 0},
      {"back a few seconds", 12, 0, 0},
      {"on an hour", 13, 0, 0},
      {"on past midnight", 0, 0, 1},
  };
  for (const Step& step : steps) {
    for (const uint64_t held_ms : {uint64_t{3000}, uint64_t{60000}}) {
      pc::TempGameDir game;
      game.clock().Set(12, 0, 4);
      Refuser refuser{game.clock(), kAccessDenied, held_ms};
      const uint64_t before = game.clock().MonotonicMs();
      const uint16_t result = dl::SharingRetry([&] {
        if (refuser.attempts == 3) game.clock().Set(step.hour, step.minute, step.second);
        return refuser();
      });
      const uint64_t waited = game.clock().MonotonicMs() - before;
      if (held_ms == 3000) {
        EXPECT_EQ(result, kOk) << step.what;
        EXPECT_GE(waited, 3000u) << step.what;
        EXPECT_LE(waited, 3000u + dl::kReleaseLongestLookMs) << step.what;
      } else {
        EXPECT_EQ(result, kAccessDenied) << step.what;
        EXPECT_EQ(waited, 10000u) << step.what;
      }
    }
  }
}

TEST(SharingRetry, TheWaitPollsTheIdle) {
  pc::TempGameDir game;
  game.clock().Set(23, 59, 59, 80);
  const uint64_t pauses = game.idle().pauses();
  dl::WaitMilliseconds(500);
  EXPECT_EQ(game.idle().pauses() - pauses, 50u);  // 10 ms a pause, across midnight
}

// A machine of the real clock and idle over a game directory with TRADER.DAT.
class RealTimeRetryTest : public ::testing::Test {
 protected:
  RealTimeRetryTest() : game_(Pieces()) { game_.WriteFile("TRADER.DAT", std::string(689, 't')); }
  pc::Machine Pieces() {
    pc::Machine pieces;
    pieces.clock = &clock_;
    pieces.idle = &idle_;
    return pieces;
  }
  uint16_t OpenTraderFile(int& attempts) {
    dl::SetShareMode(dl::ReadDenyWrite);
    pc::DosHandle handle = pc::kNoHandle;
    const uint16_t result = dl::SharingRetry([&] {
      ++attempts;
      return dl::OpenWithShareMode("TRADER.DAT", handle);
    });
    dl::SetShareMode(dl::ReadWriteCompat);
    // only the open is judged
    if (result == kOk) (void)game_.dos().Close(handle);
    return result;
  }
  pc::RealClock clock_;
  pc::RealIdle idle_;
  pc::TempGameDir game_;
};

int64_t MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               start)
      .count();
}

// Another process holds TRADER.DAT for 1.5 s, by an open that refuses ours (a saver) or by the
// gate of a node stopped in the middle of its open; ours gets in soon after it lets go.
TEST_F(RealTimeRetryTest, GetsInAsSoonAsAnotherNodeLetsGo) {
  constexpr int kHoldMs = 1500;
  for (const bool by_gate : {false, true}) {
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      pc::OtherNode holder;
      const uint16_t held =
          by_gate ? holder.HoldGate("TRADER.DAT") : holder.Open("TRADER.DAT", 0x12);  // deny all
      const char answer = held == kOk ? 'y' : 'n';
      if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
      ::usleep(kHoldMs * 1000);
      holder.CloseAll();
      ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y');
    const auto start = std::chrono::steady_clock::now();
    int attempts = 0;
    const uint16_t result = OpenTraderFile(attempts);
    const int64_t waited = MsSince(start);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(result, kOk) << "by gate " << by_gate;
    // Refused while held, then in on the attempt after it let go: the holder is looked at
    // between, not the file opened again, and a look comes within the longest wait between two.
    EXPECT_GE(waited, kHoldMs - 100) << "by gate " << by_gate;
    EXPECT_LT(waited, kHoldMs + 2 * static_cast<int>(dl::kReleaseLongestLookMs))
        << "by gate " << by_gate;
    EXPECT_EQ(attempts, 2) << "by gate " << by_gate;
  }
}

// A saver refused by a reader is not kept out by a stream of readers that overlap each other
// (each joins before the one before it closes, as the report screens of many callers do): the
// ones that come while it waits wait their turn, and it gets in once those there close.
TEST_F(RealTimeRetryTest, ASaverGetsInPastAStreamOfOverlappingReaders) {
  int ready[2] = {-1, -1};
  int stop[2] = {-1, -1};
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(stop), 0);
  const pid_t stream = ::fork();
  if (stream == 0) {
    pc::OtherNode nodes[2];
    if (nodes[0].Open("TRADER.DAT", 0x20) != kOk) ::_exit(1);  // ReadDenyWrite
    if (::write(ready[1], "y", 1) != 1) ::_exit(1);
    // Bounded: past the retry's limit, so that a saver kept out for good shows.
    for (int i = 0; i < 20000; ++i) {
      pc::OtherNode& next = nodes[(i + 1) % 2];
      (void)next.Open("TRADER.DAT", 0x20);  // refused while the saver waits or holds
      nodes[i % 2].CloseAll();
      ::usleep(1000);
      pollfd told{stop[0], POLLIN, 0};
      if (::poll(&told, 1, 0) > 0) break;
    }
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  ::usleep(50 * 1000);  // the stream under way
  int attempts = 0;
  pc::DosHandle handle = pc::kNoHandle;
  const uint16_t result = dl::SharingRetry([&] {
    ++attempts;
    return game_.dos().Open("TRADER.DAT", 0x12, handle);  // RW deny all, as a save
  });
  const bool stream_ran = ::waitpid(stream, nullptr, WNOHANG) == 0;
  if (::write(stop[1], "s", 1) != 1) ADD_FAILURE() << "stream not told to stop";
  int status = 0;
  ::waitpid(stream, &status, 0);
  for (const int fd : {ready[0], ready[1], stop[0], stop[1]}) ::close(fd);
  EXPECT_EQ(result, kOk) << "kept out by the readers for the whole limit";
  EXPECT_GE(attempts, 2) << "a reader held the file when the saver came";
  EXPECT_TRUE(stream_ran) << "the readers still came when the saver got in";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  if (result == kOk) (void)game_.dos().Close(handle);  // only the open is judged
  // The saver is in and out: nobody waits any more, and a reader joins at once.
  pc::DosHandle reader = pc::kNoHandle;
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x20, reader), kOk);
  (void)game_.dos().Close(reader);  // only the open is judged
}

// A retry that ends without getting in stops waiting: the readers that came meanwhile join.
TEST(SharingRetry, ARetryThatGivesUpLeavesNoWaitBehind) {
  pc::TempGameDir game;
  game.WriteFile("TRADER.DAT", std::string(689, 't'));
  pc::OtherNode reader;
  pc::OtherNode newcomer;
  ASSERT_EQ(reader.Open("TRADER.DAT", 0x20), kOk);
  pc::DosHandle handle = pc::kNoHandle;
  const uint16_t result = dl::SharingRetry([&] {
    const uint16_t opened = game.dos().Open("TRADER.DAT", 0x12, handle);
    // kept out long enough in real time for the first look to mark the wait
    ::usleep(static_cast<useconds_t>(pc::kWaitMarkedAfterMs + 20) * 1000);
    return opened;
  });
  EXPECT_EQ(result, kAccessDenied);
  EXPECT_EQ(newcomer.Open("TRADER.DAT", 0x20), kOk);
}

// A gate that a stopped node keeps for good is waited for as long as any holder: ten seconds,
// then the open's refusal is the caller's.
TEST(SharingRetry, AGateHeldForGoodIsWaitedForTenSeconds) {
  pc::TempGameDir game;
  game.WriteFile("TRADER.DAT", std::string(689, 't'));
  pc::OtherNode stopped;
  ASSERT_EQ(stopped.HoldGate("TRADER.DAT"), kOk);
  const uint64_t before = game.clock().MonotonicMs();
  int attempts = 0;
  pc::DosHandle handle = pc::kNoHandle;
  const uint16_t result = dl::SharingRetry([&] {
    ++attempts;
    return game.dos().Open("TRADER.DAT", 0x20, handle);
  });
  EXPECT_EQ(result, kAccessDenied);
  EXPECT_EQ(game.clock().MonotonicMs() - before, 10000u);
  EXPECT_EQ(attempts, 1) << "the gate is looked at, not the file opened again";
}

// A termination signal while an open waits, for the gate or for the retry's next look, ends
// the program through the exit procedures at once, however long the other node holds on.
TEST_F(RealTimeRetryTest, ASignalEndsTheWaitThroughTheExitPath) {
  constexpr int kSignals[] = {SIGHUP,  SIGTERM, SIGINT,  SIGQUIT, SIGUSR1,
                              SIGUSR2, SIGALRM, SIGXCPU, SIGPIPE, SIGXFSZ};
  struct sigaction before[std::size(kSignals)] = {};
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], nullptr, &before[i]);
  pc::InstallTerminationSignals();
  pc::SetHaltThrowsForTests(true);
  pc::OtherNode stopped;
  ASSERT_EQ(stopped.HoldGate("TRADER.DAT"), kOk);
  // During the gate's wait of a second, and during the retry's looks after it.
  for (const int signal_after_ms : {300, 1600}) {
    pc::ClearExitProcsForTests();
    bool saved = false;
    pc::AddExitProc([&] {
      pc::DosHandle handle = pc::kNoHandle;
      saved = game_.dos().Create("SAVED.DAT", 0, handle) == kOk;
      // only the create is judged
      (void)game_.dos().Close(handle);
    });
    const pid_t me = ::getpid();
    const pid_t signaller = ::fork();
    if (signaller == 0) {
      ::usleep(signal_after_ms * 1000);
      ::kill(me, SIGTERM);
      ::_exit(0);
    }
    const auto start = std::chrono::steady_clock::now();
    int code = -1;
    int attempts = 0;
    try {
      OpenTraderFile(attempts);
    } catch (const pc::Halted& halted) {
      code = halted.code;
    }
    const int64_t waited = MsSince(start);
    ::waitpid(signaller, nullptr, 0);
    EXPECT_EQ(code, 0) << signal_after_ms;
    EXPECT_TRUE(saved) << signal_after_ms;
    EXPECT_GE(waited, signal_after_ms - 50) << signal_after_ms;
    EXPECT_LT(waited, signal_after_ms + 500) << signal_after_ms;
    // clearing up for the next round
    (void)game_.dos().Delete("SAVED.DAT");
  }
  pc::SetHaltThrowsForTests(false);
  pc::ClearExitProcsForTests();
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &before[i], nullptr);
}

}  // namespace
