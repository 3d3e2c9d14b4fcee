/*
 * Tests the BONES game through IgmTest. Type queues keystrokes, PlayBones runs the game, Shown
 * returns the screen text, and CurrentTrader and TraderOnDisk return the record. Outcomes are
 * forced by choosing a RandSeed whose next two RollThreeDice totals compare as wanted. The tests
 * cover refused stakes, settlement by the rolls, the minimum time on the test clock, replay on
 * Enter, settling on a hang-up mid-roll, and clamping at the largest balance.
 */
#include "igm/bones.h"

#include <limits>
#include <string>

#include "gamedata/trader_file.h"
#include "igm/docklog_flow.h"
#include "igm/random.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "tests/igm/igm_fixture.h"
#include "util/numbers.h"

namespace dl {
namespace {

class BonesTest : public IgmTest {
 protected:
  // The two totals that the generator will roll next, without using them up.
  static void NextRolls(int32_t& attendant, int32_t& player) {
    // The seed is saved and restored, so peeking leaves the generator where PlayBones will start.
    // The first total is the attendant's, matching the order the game displays.
    const uint32_t seed = RandSeed();
    attendant = RollThreeDice();
    player = RollThreeDice();
    RandSeed() = seed;
  }
  // A seed from which the next game's totals compare as wanted (sign of player - attendant).
  static uint32_t SeedWhere(int outcome) {
    // A linear search upward from seed 1. It ends only when some seed gives the wanted outcome;
    // NextRolls has already restored the seed it returns.
    for (uint32_t seed = 1;; ++seed) {
      RandSeed() = seed;
      int32_t a = 0;
      int32_t p = 0;
      NextRolls(a, p);
      if ((p > a ? 1 : p < a ? -1 : 0) == outcome) return seed;
    }
  }
};

struct RefusedStake {
  const char* typed;
  int32_t bucks;
  const char* answer;
};

// Refusals: input that is not a number (including empty input and a trailing space), a negative
// stake, a stake above the balance, or any stake at all when the balance is zero or below. Each
// must show its answer, roll nothing and keep the balance.
const RefusedStake kRefused[] = {
    {"abc", 5000, "I don't play for mere nothing matey..."},
    {"", 5000, "I don't play for mere nothing matey..."},
    {"12 ", 5000, "I don't play for mere nothing matey..."},
    {"-5", 5000, "And how are ye supposed to bet negative Space Bucks?"},
    {"5001", 5000, "Friggin' swine... you have NO right to try to chip me!"},
    {"1", 0, "Friggin' swine... you have NO right to try to chip me!"},
    {"1", -20, "Friggin' swine... you have NO right to try to chip me!"},
};

TEST_F(BonesTest, RefusedStakesCostNothing) {
  for (const RefusedStake& c : kRefused) {
    SCOPED_TRACE(c.typed);
    WriteStandardTraders(c.bucks);
    NextCase();
    // The stake and Enter, then N to answer the play-again prompt, so the game ends after one
    // round.
    Type(std::string(c.typed) + "\rN");
    PlayBones();
    EXPECT_TRUE(AllTyped());
    EXPECT_NE(Shown().find(c.answer), std::string::npos);
    EXPECT_EQ(Shown().find("rolls.."), std::string::npos);
    EXPECT_EQ(CurrentTrader().SpaceBucks(), c.bucks);
  }
}

struct PlayedStake {
  const char* typed;
  int32_t stake;
};

// Accepted forms: leading spaces, "$" hex (0x1F4 = 500), exactly the whole balance, and a plus
// sign.
const PlayedStake kPlayed[] = {{"  500", 500}, {"$1F4", 500}, {"5000", 5000}, {"+7", 7}};

TEST_F(BonesTest, AcceptedStakesAreSettledByTheRolls) {
  for (const PlayedStake& c : kPlayed) {
    for (int outcome : {-1, 0, 1}) {
      SCOPED_TRACE(std::string(c.typed) + " outcome " + std::to_string(outcome));
      WriteStandardTraders(5000);
      NextCase();
      RandSeed() = SeedWhere(outcome);
      int32_t attendant = 0;
      int32_t player = 0;
      NextRolls(attendant, player);
      Type(std::string(c.typed) + "\rN");
      PlayBones();
      const std::string plain = Shown();
      EXPECT_NE(plain.find("Attendant rolls..Rolling...Rolling...Rolling..." +
                           NumberText(attendant) + "!!!\r\n"),
                std::string::npos);
      EXPECT_NE(plain.find("Captain Vex rolls..Rolling...Rolling...Rolling..." +
                           NumberText(player) + "!!!\r\n"),
                std::string::npos);
      const char* verdict = outcome < 0   ? "Har matey, hand over me money!"
                            : outcome > 0 ? "But he hands over the Space Bucks anyway..."
                                          : "What luck.. scratched er up matey...";
      EXPECT_NE(plain.find(verdict), std::string::npos);
      // Balance changes by outcome × stake; for example, "$1F4" with the player higher gives 5000
      // + 500 = 5500.
      EXPECT_EQ(CurrentTrader().SpaceBucks(), 5000 + outcome * c.stake);
    }
  }
}

TEST_F(BonesTest, AGameWithRollsTakesAtLeastThreeSeconds) {
  WriteStandardTraders(5000);
  Type("10\rN");
  // Time is measured on the fixture's clock, not the wall clock.
  const uint32_t start = pc::MsOfDay(dir_.clock().Time());
  PlayBones();
  EXPECT_GE(pc::MsOfDay(dir_.clock().Time()) - start, 3000u);
}

TEST_F(BonesTest, EnterPlaysAgain) {
  WriteStandardTraders(5000);
  // "abc" is refused, the bare Enter at the prompt starts a second game, "xyz" is refused, and N
  // ends it.
  Type("abc\r\rxyz\rN");
  PlayBones();
  EXPECT_TRUE(AllTyped());
  const std::string plain = Shown();
  const size_t first = plain.find("Playing BONES");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(plain.find("Playing BONES", first + 1), std::string::npos);
}

// Where the line goes while the dice roll: the end finishes the game with the dice that the
// rolls would have drawn, settles the stake and saves it, and shows and waits no more.
const char* const kHangupPoints[] = {"Attendant rolls..Rolling...", "!!!",
                                     "Captain Vex rolls..Rolling...Rolling..."};

TEST_F(BonesTest, AHangUpWhileTheDiceRollSettlesTheStakeByTheDice) {
  for (const char* point : kHangupPoints) {
    for (int outcome : {-1, 0, 1}) {
      SCOPED_TRACE(std::string(point) + " outcome " + std::to_string(outcome));
      WriteStandardTraders(5000);
      NextCase();
      pc::ClearExitProcsForTests();
      InstallSaveOnExit();
      RandSeed() = SeedWhere(outcome);
      Type("700\r");
      // When the point's text appears, HaltWhenShown throws pc::Halted, standing in for a hang-up.
      // InstallSaveOnExit runs first so the exit path saves the settled record, which TraderOnDisk
      // then checks.
      screen_.HaltWhenShown(point);
      const uint32_t start = pc::MsOfDay(dir_.clock().Time());
      EXPECT_THROW(PlayBones(), pc::Halted);
      const uint32_t took_ms = pc::MsOfDay(dir_.clock().Time()) - start;
      EXPECT_EQ(TraderOnDisk(1).SpaceBucks(), 5000 + outcome * 700);
      // Nothing after the point: no further roll, verdict or wait.
      const std::string shown = Shown();
      const size_t at = shown.find(point);
      ASSERT_NE(at, std::string::npos);
      const std::string after = shown.substr(at + std::string(point).size());
      for (const char* later : {"Rolling...", "!!!", "Har matey", "Haha lamer", "What luck"}) {
        EXPECT_EQ(after.find(later), std::string::npos) << later;
      }
      // Counts the "Rolling..." pauses shown. Halting at the first point shows one, so the run
      // must take under (1 + 1) × 500 = 1000 ms, ruling out any wait after the halt.
      uint32_t waits = 0;
      for (size_t i = shown.find("Rolling..."); i != std::string::npos;
           i = shown.find("Rolling...", i + 1)) {
        ++waits;
      }
      EXPECT_LT(took_ms, (waits + 1) * 500u);
      // The game is over: a later end settles nothing again.
      SettleUnfinishedGame();
      EXPECT_EQ(CurrentTrader().SpaceBucks(), 5000 + outcome * 700);
    }
  }
}

TEST_F(BonesTest, AWinStopsAtTheLargestBalance) {
  constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
  WriteStandardTraders(kMost - 10);
  // kMost - 10 plus a 1000 win would pass the top, so the balance must stop at kMost.
  RandSeed() = SeedWhere(1);
  Type("1000\rN");
  PlayBones();
  EXPECT_EQ(CurrentTrader().SpaceBucks(), kMost);
}

}  // namespace
}  // namespace dl
