/*
 * Table test of BonesSettlement(on_hand, stake, attendant, player). A higher player total adds the
 * stake, a higher attendant total subtracts it, and a tie changes nothing. A win is clamped at the
 * int32 maximum instead of wrapping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "igm/bones.h"

namespace dl {
namespace {

constexpr int32_t kMost = std::numeric_limits<int32_t>::max();

struct SettlementCase {
  const char* note;
  int32_t on_hand;
  int32_t stake;
  int32_t attendant;
  int32_t player;
  int32_t after;
};

// For example, kMost - 10 plus a 1000 win would overflow int32; the expected result is kMost.
const SettlementCase kSettlements[] = {
    {"attendant higher takes the stake", 1000, 300, 12, 9, 700},
    {"player higher wins the stake", 1000, 300, 9, 12, 1300},
    {"equal totals change nothing", 1000, 300, 10, 10, 1000},
    {"losing everything leaves 0", 500, 500, 18, 3, 0},
    {"a win that would pass the top stops there", kMost - 10, 1000, 3, 18, kMost},
    {"a win exactly to the top", kMost - 1000, 1000, 3, 18, kMost},
    {"the largest possible win", kMost, kMost, 3, 18, kMost},
};

TEST(BonesSettlement, HigherTotalTakesTheStakeWithoutWrapping) {
  for (const SettlementCase& c : kSettlements) {
    EXPECT_EQ(BonesSettlement(c.on_hand, c.stake, c.attendant, c.player), c.after) << c.note;
  }
}

}  // namespace
}  // namespace dl
