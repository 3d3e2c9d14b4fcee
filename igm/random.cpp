/*
 * One static seed feeds every draw, and each die comes from one Random(6) call.
 */
#include "igm/random.h"

#include "util/clock_time.h"

namespace dl {

uint32_t& RandSeed() {
  static uint32_t seed = 0;
  return seed;
}

void Randomize() {
  RandSeed() = static_cast<uint32_t>(ClockCentiseconds());
}

uint32_t Random(uint32_t range) {
  uint32_t& seed = RandSeed();
  seed = seed * kRandomMultiplier + kRandomIncrement;
  // The seed is stepped first, then the high 32 bits of seed * range are kept: seed 2^31 with
  // range 6 gives 3.
  return static_cast<uint32_t>((static_cast<uint64_t>(seed) * range) >> 32);
}

int32_t RollDie() {
  return static_cast<int32_t>(Random(6)) + 1;
}

int32_t RollThreeDice() {
  return RollDie() + RollDie() + RollDie();
}

}  // namespace dl
