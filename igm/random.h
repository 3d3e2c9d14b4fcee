// The IGM's one pseudo-random generator: a 32-bit linear congruential generator of the classic
// Pascal run-time kind, seeded from the time of day before the menu, and the dice of BONES.
#pragma once

#include <cstdint>

namespace dl {

// Each draw steps the seed: seed := seed * 134775813 + 1 (mod 2^32).
constexpr uint32_t kRandomMultiplier = 134775813u;
constexpr uint32_t kRandomIncrement = 1u;

// The generator's whole state; tests set it to replay a game.
uint32_t& RandSeed();

// Seeds the generator from the DOS time of day (hundredths since midnight).
void Randomize();

// A whole number from 0 to range - 1 (0 when range is 0): the high 32 bits of seed * range,
// after one step of the seed.
uint32_t Random(uint32_t range);

// One die: 1 to 6.
int32_t RollDie();

// Three dice added: 3 to 18.
int32_t RollThreeDice();

}  // namespace dl
