/*
 * Checks the seeded random generator: its seed step and scaling, the range and spread of dice
 * rolls, and seeding from the time of day.
 */
#include "igm/random.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/clock.h"
#include "platform/machine.h"

namespace dl {
namespace {

TEST(Random, StepsTheSeedLikeThePascalGenerator) {
  RandSeed() = 0;
  EXPECT_EQ(Random(100), 0u);  // seed 1: the high word of 1 * 100 is 0
  EXPECT_EQ(RandSeed(), 1u);
  // Each call steps the seed to seed * 134775813 + 1 and returns the high 32 bits of the new seed
  // times the range; from seed 1 a range of 0x10000 gives the top 16 bits of 134775814.
  EXPECT_EQ(Random(0x10000), (134775813u + 1u) >> 16);
  EXPECT_EQ(RandSeed(), 134775814u);
  RandSeed() = 0xFFFFFFFFu;
  EXPECT_EQ(Random(6), static_cast<uint32_t>((uint64_t{0xFFFFFFFFu * 134775813u + 1u} * 6) >> 32));
}

TEST(Random, DiceStayInRangeAndReachEveryFace) {
  RandSeed() = 12345;
  std::array<int, 7> faces{};
  std::array<int, 19> totals{};
  for (int i = 0; i < 6000; ++i) {
    const int32_t die = RollDie();
    ASSERT_GE(die, 1);
    ASSERT_LE(die, 6);
    ++faces[die];
    const int32_t total = RollThreeDice();
    ASSERT_GE(total, 3);
    ASSERT_LE(total, 18);
    ++totals[total];
  }
  // 6000 rolls average 1000 per face; the floor of 800 allows for the spread.
  for (int face = 1; face <= 6; ++face) EXPECT_GT(faces[face], 800) << "face " << face;
  EXPECT_GT(totals[3], 0);
  EXPECT_GT(totals[18], 0);
}

TEST(Random, RandomizeTakesTheTimeOfDay) {
  pc::FakeClock clock(13, 5, 7, 42);
  pc::Machine machine;
  machine.clock = &clock;
  pc::MachineScope scope(machine);
  Randomize();
  // The seed is hundredths of a second since midnight: 13:05:07.42 gives 47107 * 100 + 42 =
  // 4710742.
  EXPECT_EQ(RandSeed(), (13u * 3600u + 5u * 60u + 7u) * 100u + 42u);
}

}  // namespace
}  // namespace dl
