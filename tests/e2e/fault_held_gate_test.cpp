// A node stopped half way through an open keeps the file's sharing gate: the door waits for it
// within the sharing limits, and a termination signal meanwhile ends it through the exit
// procedures, which save the player once the gate is let go.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include "tests/e2e/soak_caller.h"
#include "platform/dos.h"
#include "tests/support/other_node.h"

namespace e2e {
namespace {

constexpr int32_t kBucks = 1'000'000;

TEST(FaultHeldGate, ASignalWhileTheGateIsHeldEndsTheDoorWithThePlayerSaved) {
  SampleGameDir game({.remote_nodes = 1, .space_bucks = kBucks});
  const Bytes before = game.Traders();
  RemoteDoor door(game.path(), 1);
  ASSERT_TRUE(door.WaitFor("Enter Your Choice:", 30000)) << door.Plain();
  ASSERT_TRUE(RenameShip(door, "Lantern"));
  pc::OtherNode stopped("6.22", game.path());
  ASSERT_EQ(stopped.HoldGate("TRADER.DAT"), pc::dos_error::kOk);
  // The report saves the player first: that open waits for the gate.
  door.Send("v");
  ::usleep(1500 * 1000);
  door.Signal(SIGTERM);
  // The exit procedures save the player: they wait for the gate too, and get in once it goes.
  ::usleep(500 * 1000);
  EXPECT_EQ(door.WaitExit(0), -1) << "ended without saving";
  const auto released = Clock::now();
  stopped.CloseAll();
  EXPECT_EQ(door.WaitExit(10000), 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - released).count();
  EXPECT_LT(seconds, 1.0) << "saved late after the gate went";
  std::printf("[ figure ] SIGTERM while the gate was held: ended %.3f s after it went\n", seconds);
  ExpectRecords(before, game.Traders(), {WithBucks(WithShip(Record(before, 1), "Lantern"), -1000)});
}

}  // namespace
}  // namespace e2e
