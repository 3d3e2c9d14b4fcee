// Faults in the middle of a remote session: kill -9 and SIGHUP at random moments of a save, of
// the report of another trader and of BONES, and a caller whose line closes at any point. Every
// record stays whole, the player's holds its old or its new values and never another trader's.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/soak_caller.h"
#include "tests/support/test_seed.h"

namespace e2e {
namespace {

// The sample game is set up with this many space bucks, and every allowed record is built from the
// player's old record by shifting its bucks with WithBucks.
constexpr int32_t kBucks = 1'000'000;
// The bet typed at the bones prompt, so a finished roll moves the player's bucks by exactly 500
// either way.
constexpr int kStake = 500;
// NameAt takes a byte offset, so trader 5's name starts at 4 * kTraderSize in the traders data.
constexpr int kOtherTrader = 5;  // nobody plays trader 5 here

// Which action is under way when the signal comes; each one sets its own allowed records and its
// own delay window.
enum class Moment { kSave, kOtherReport, kBones };

// The name becomes the gtest parameter name through the instantiation's lambda, so each case's
// name must be unique.
struct SignalCase {
  const char* name;
  Moment moment;
  int signal;
};

class FaultSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(FaultSignals, RecordsStayWholeWithTheOldOrNewValues) {
  const SignalCase& c = GetParam();
  const unsigned seed = testing_support::TestSeed();
  SCOPED_TRACE(testing_support::SeedTrace(seed));
  std::mt19937 random(seed);
  // Three trials, each on a fresh game directory, so that each one starts from the same record and
  // draws its own delay from the seeded generator.
  for (int trial = 0; trial < 3; ++trial) {
    SampleGameDir game({.remote_nodes = 1, .space_bucks = kBucks});
    const Bytes before = game.Traders();
    const Bytes old_record = Record(before, 1);
    RemoteDoor door(game.path(), 1);
    ASSERT_TRUE(door.WaitFor("Enter Your Choice:", 30000)) << door.Plain();
    std::vector<Bytes> allowed;
    int window_ms = 0;
    switch (c.moment) {
      case Moment::kSave: {  // a new name, then the report that saves it
        door.Send("n");
        ASSERT_TRUE(door.WaitFor("Pay (Y/N): "));
        door.Send("y");
        ASSERT_TRUE(door.WaitFor("Ship Name: "));
        door.Type("Lantern\r", 2);
        ASSERT_TRUE(door.WaitFor("[MORE]"));
        door.Send(" ");
        ASSERT_TRUE(door.WaitFor("Enter Your Choice:"));
        door.Send("v");
        // The record once the paid rename is saved: the ship is Lantern and the bucks are 1000
        // lower (1,000,000 becomes 999,000).
        const Bytes saved = WithBucks(WithShip(old_record, "Lantern"), -1000);
        // A kill may land before or after the write, so either record passes. A SIGHUP must let
        // the door save, so only the renamed record passes.
        allowed =
            c.signal == SIGKILL ? std::vector<Bytes>{old_record, saved} : std::vector<Bytes>{saved};
        // The signal lands within 60 ms of the report key, which is the time the save is expected
        // to take.
        window_ms = 60;
        break;
      }
      case Moment::kOtherReport: {
        door.Send("b");
        ASSERT_TRUE(door.WaitFor("Pay (Y/N): "));
        door.Send("y");
        ASSERT_TRUE(door.WaitFor("NAME : "));
        door.Type(NameAt(before, (kOtherTrader - 1) * kTraderSize) + "\r", 2);
        ASSERT_TRUE(door.WaitFor("?  [Y] : ")) << door.Plain();
        door.Send("y");
        // A signal that comes before the Y is read ends the door before anything is paid.
        allowed = {old_record, WithBucks(old_record, -100000)};
        window_ms = 60;
        break;
      }
      case Moment::kBones:
        door.Send("p");
        ASSERT_TRUE(door.WaitFor("How much ye bet Matey: "));
        door.Type(std::to_string(kStake) + "\r", 2);
        // Under a kill only the unchanged record is accepted. Under a SIGHUP the door saves on its
        // way out, so a lost or a won stake is accepted as well.
        allowed = c.signal == SIGKILL
                      ? std::vector<Bytes>{old_record}
                      : std::vector<Bytes>{old_record, WithBucks(old_record, -kStake),
                                           WithBucks(old_record, kStake)};
        // A longer window, so that the signal can also land while the dice roll.
        window_ms = 3500;
        break;
    }
    // The delay before the signal is drawn from the seeded generator, so a failing trial comes
    // back with the seed shown by SCOPED_TRACE.
    door.Pump(std::uniform_int_distribution<int>(0, window_ms)(random));
    door.Signal(c.signal);
    const int code = door.WaitExit();
    // A killed door is expected to report 128 + SIGKILL. Any other signal must end the door with
    // 0, which shows the door handled it.
    EXPECT_EQ(code, c.signal == SIGKILL ? 128 + SIGKILL : 0);
    EXPECT_EQ(door.Plain().find("Halting"), std::string::npos);
    ExpectRecords(before, game.Traders(), allowed);
  }
}

// Six cases: each of the two signals at each of the three moments.
INSTANTIATE_TEST_SUITE_P(
    Moments, FaultSignals,
    ::testing::Values(SignalCase{"KillDuringSave", Moment::kSave, SIGKILL},
                      SignalCase{"HangupSignalDuringSave", Moment::kSave, SIGHUP},
                      SignalCase{"KillDuringOtherReport", Moment::kOtherReport, SIGKILL},
                      SignalCase{"HangupSignalDuringOtherReport", Moment::kOtherReport, SIGHUP},
                      SignalCase{"KillDuringBones", Moment::kBones, SIGKILL},
                      SignalCase{"HangupSignalDuringBones", Moment::kBones, SIGHUP}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// Where the caller is when the line closes, and what the record must then hold.
enum class Point { kMenu, kTypingName, kPause, kBribeOffer, kRolling, kPlayAgain };

struct HangupCase {
  const char* name;
  Point point;
};

class FaultHangup : public ::testing::TestWithParam<HangupCase> {};

TEST_P(FaultHangup, TheDoorEndsWithinASecondAndSavesTheRecord) {
  SampleGameDir game({.remote_nodes = 1, .space_bucks = kBucks});
  const Bytes before = game.Traders();
  const Bytes old_record = Record(before, 1);
  RemoteDoor door(game.path(), 1);
  ASSERT_TRUE(door.WaitFor("Enter Your Choice:", 30000)) << door.Plain();
  // At the menu nothing has changed, so the old record is the only one accepted unless a case
  // below replaces it.
  std::vector<Bytes> allowed{old_record};
  switch (GetParam().point) {
    case Point::kMenu:
      break;
    case Point::kTypingName:  // the fee is paid before the name is asked for
      door.Send("n");
      ASSERT_TRUE(door.WaitFor("Pay (Y/N): "));
      door.Send("y");
      ASSERT_TRUE(door.WaitFor("Ship Name: "));
      door.Type("Lan");
      // The fee is already paid but no name is saved yet, so the ship stays the same and the bucks
      // are 1000 lower.
      allowed = {WithBucks(old_record, -1000)};
      break;
    case Point::kPause:
      door.Send("n");
      ASSERT_TRUE(door.WaitFor("Pay (Y/N): "));
      door.Send("y");
      ASSERT_TRUE(door.WaitFor("Ship Name: "));
      door.Type("Lantern\r", 2);
      ASSERT_TRUE(door.WaitFor("[MORE]"));
      allowed = {WithBucks(WithShip(old_record, "Lantern"), -1000)};
      break;
    case Point::kBribeOffer:  // nothing is paid before a trader is accepted
      door.Send("b");
      ASSERT_TRUE(door.WaitFor("Pay (Y/N): "));
      door.Send("y");
      ASSERT_TRUE(door.WaitFor("NAME : "));
      door.Type(NameAt(before, (kOtherTrader - 1) * kTraderSize) + "\r", 2);
      ASSERT_TRUE(door.WaitFor("?  [Y] : "));
      break;
    case Point::kRolling:
    case Point::kPlayAgain:
      door.Send("p");
      ASSERT_TRUE(door.WaitFor("How much ye bet Matey: "));
      door.Type(std::to_string(kStake) + "\r", 2);
      if (GetParam().point == Point::kRolling) {
        ASSERT_TRUE(door.WaitFor("Rolling..."));
        // The roll may or may not be settled when the line closes, so any of the three outcomes
        // passes.
        allowed = {old_record, WithBucks(old_record, -kStake), WithBucks(old_record, kStake)};
      } else {
        ASSERT_TRUE(door.WaitFor("Play again"));
        // The last screen shows how the roll ended. If neither phrase is found, allowed stays the
        // old record.
        if (door.Last().find("Har matey") != std::string::npos) {
          allowed = {WithBucks(old_record, -kStake)};
        } else if (door.Last().find("But he hands over") != std::string::npos) {
          allowed = {WithBucks(old_record, kStake)};
        }
      }
      break;
  }
  // The clock starts just before the hangup, so the measured time covers only how long the door
  // takes to notice.
  const auto closed = Clock::now();
  door.Hangup();
  // A 10 s wait still reaps a slow door, so the 1 s bound below reports lateness instead of
  // leaving a stray process.
  const int code = door.WaitExit(10000);
  const double seconds = std::chrono::duration<double>(Clock::now() - closed).count();
  EXPECT_EQ(code, 0);
  EXPECT_LT(seconds, 1.0) << "the door noticed the closed line late";
  ExpectRecords(before, game.Traders(), allowed);
}

INSTANTIATE_TEST_SUITE_P(Points, FaultHangup,
                         ::testing::Values(HangupCase{"AtTheMenu", Point::kMenu},
                                           HangupCase{"WhileTypingAName", Point::kTypingName},
                                           HangupCase{"AtAPause", Point::kPause},
                                           HangupCase{"AtABribeOffer", Point::kBribeOffer},
                                           HangupCase{"WhileTheDiceRoll", Point::kRolling},
                                           HangupCase{"AtPlayAgain", Point::kPlayAgain}),
                         [](const ::testing::TestParamInfo<HangupCase>& info) {
                           // Each case's name becomes its gtest parameter name, for example
                           // Points/FaultHangup.TheDoorEndsWithinASecondAndSavesTheRecord/AtPlayAgain.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace e2e
