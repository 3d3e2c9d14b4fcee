/*
 * Plays a sweep of clock-seeded random pitches on the speaker, each tone held 10 milliseconds,
 * then silenced.
 */
#include "util/error_sound.h"

#include <cstdint>
#include <random>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "util/clock_time.h"

namespace dl {

namespace {

std::minstd_rand& Generator() {
  static std::minstd_rand generator(static_cast<uint32_t>(pc::clock().MonotonicMs() + 1));
  return generator;
}

// A random number from 0 to below n.
int32_t Below(int32_t n) {
  return std::uniform_int_distribution<int32_t>(0, n - 1)(Generator());
}

}  // namespace

void ErrorSound() {
  int32_t pitch = Below(2000) + 50;
  const int32_t target = Below(2000) + 50;
  const int32_t step = Below(30) + 2;
  const int32_t count = Below(20) + 20;
  // The loop runs to count inclusive, so there are count + 1 tones, from 21 to 40.
  for (int32_t i = 0; i <= count; ++i) {
    pc::speaker().Sound(static_cast<uint16_t>(pitch));
    // The pitch steps towards the target and may overshoot it, then swing back and forth around
    // it: 100 towards 105 in steps of 10 gives 100, 110, 100, 110.
    pitch += pitch < target ? step : -step;
    WaitMilliseconds(10);
    pc::speaker().NoSound();
  }
}

}  // namespace dl
