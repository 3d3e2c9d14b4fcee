// Callers who stop reading and signals from the BBS: a door whose caller takes nothing ends as
// on a lost carrier once the stall limit has passed, a termination signal ends it within a
// second even while it waits to send, and every signal that ends a door saves the player.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <string>

#include "tests/e2e/soak_caller.h"

namespace e2e {
namespace {

constexpr int32_t kBucks = 1'000'000;
// A small socket buffer on the door's side, so that a few screens fill it.
constexpr int kSmallSocketBuffer = 4096;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Keys that make the door redraw its menu (decline a new name, pass the pause), sent without
// reading a byte of it, until the door stops sending: then it waits to send, its socket full.
::testing::AssertionResult StopReadingUntilTheDoorWaits(RemoteDoor& door) {
  std::string keys;
  for (int i = 0; i < 200; ++i) keys += "nn ";
  size_t sent = 0;
  size_t unread = 0;
  auto quiet_since = Clock::now();
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end) {
    if (sent < keys.size()) sent += door.SendWithoutReading(std::string_view(keys).substr(sent));
    if (door.Unread() != unread) {
      unread = door.Unread();
      quiet_since = Clock::now();
    }
    if (sent == keys.size() && SecondsSince(quiet_since) > 1.0) break;
    if (door.WaitExitWithoutReading(20) >= 0) break;
  }
  if (sent < keys.size()) return ::testing::AssertionFailure() << "it stopped taking keys";
  return ::testing::AssertionSuccess() << unread << " bytes unread";
}

TEST(FaultStuckCaller, ACallerWhoReadsNothingIsTakenAsGoneAndTheRecordSaved) {
  SampleGameDir game({.remote_nodes = 1, .space_bucks = kBucks});
  const Bytes before = game.Traders();
  RemoteDoor door(game.path(), 1,
                  DoorLine{.options = ",stall=2", .send_buffer_bytes = kSmallSocketBuffer});
  ASSERT_TRUE(door.WaitFor("Enter Your Choice:", 30000)) << door.Plain();
  ASSERT_TRUE(RenameShip(door, "Lantern"));
  const auto stopped = Clock::now();
  ASSERT_TRUE(StopReadingUntilTheDoorWaits(door));
  // Two seconds without a byte taken, and the door ends as on a dropped carrier.
  EXPECT_EQ(door.WaitExitWithoutReading(30000), 0);
  std::printf(
      "[ figure ] a caller who reads nothing: the door ended %.1f s after the reading "
      "stopped (stall limit 2 s)\n",
      SecondsSince(stopped));
  ExpectRecords(before, game.Traders(), {WithBucks(WithShip(Record(before, 1), "Lantern"), -1000)});
}

TEST(FaultStuckCaller, ASignalEndsADoorWaitingToSendWithinASecondWhileAnotherNodeWorks) {
  SampleGameDir game({.remote_nodes = 2, .space_bucks = kBucks});
  const Bytes before = game.Traders();
  RemoteDoor stuck(game.path(), 1, DoorLine{.send_buffer_bytes = kSmallSocketBuffer});
  RemoteDoor other(game.path(), 2);
  ASSERT_TRUE(stuck.WaitFor("Enter Your Choice:", 30000)) << stuck.Plain();
  ASSERT_TRUE(other.WaitFor("Enter Your Choice:", 30000)) << other.Plain();
  ASSERT_TRUE(RenameShip(stuck, "Lantern"));
  ASSERT_TRUE(StopReadingUntilTheDoorWaits(stuck));
  ASSERT_EQ(stuck.WaitExitWithoutReading(0), -1) << "it ended before the signal";

  // The other node saves (the report saves first) and loads as ever meanwhile.
  ASSERT_TRUE(RenameShip(other, "Beacon"));
  other.Send("v");
  ASSERT_TRUE(other.WaitFor("[MORE]")) << other.Plain();
  EXPECT_TRUE(Record(game.Traders(), 2) == WithBucks(WithShip(Record(before, 2), "Beacon"), -1000));

  const auto signalled = Clock::now();
  stuck.Signal(SIGTERM);
  EXPECT_EQ(stuck.WaitExitWithoutReading(10000), 0);
  const double seconds = SecondsSince(signalled);
  EXPECT_LT(seconds, 1.0) << "the door waiting to send noticed the signal late";
  std::printf("[ figure ] SIGTERM to a door waiting to send: ended in %.3f s\n", seconds);
  EXPECT_TRUE(Record(game.Traders(), 1) ==
              WithBucks(WithShip(Record(before, 1), "Lantern"), -1000));
  other.Send(" ");
  ASSERT_TRUE(other.WaitFor("Enter Your Choice:")) << other.Plain();
  other.Send("q");
}

class FaultExitSignal : public ::testing::TestWithParam<int> {};

TEST_P(FaultExitSignal, AtTheMenuAfterAPaidRenameTheRecordIsSaved) {
  SampleGameDir game({.remote_nodes = 1, .space_bucks = kBucks});
  const Bytes before = game.Traders();
  RemoteDoor door(game.path(), 1);
  ASSERT_TRUE(door.WaitFor("Enter Your Choice:", 30000)) << door.Plain();
  ASSERT_TRUE(RenameShip(door, "Lantern"));
  door.Signal(GetParam());
  EXPECT_EQ(door.WaitExit(10000), 0) << "ended by the signal, not through the exit procedures";
  ExpectRecords(before, game.Traders(), {WithBucks(WithShip(Record(before, 1), "Lantern"), -1000)});
}

INSTANTIATE_TEST_SUITE_P(Signals, FaultExitSignal,
                         ::testing::Values(SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2,
                                           SIGALRM, SIGXCPU),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace e2e
