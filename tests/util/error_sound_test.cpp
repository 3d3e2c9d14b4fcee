/*
 * Checks dl::ErrorSound against a recording speaker on a fake clock. Each of five runs must play
 * 21 to 40 tones and stop the speaker once per tone. The step between neighbouring tones must stay
 * the same throughout. Each tone must take 10 ms of fake time.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "util/error_sound.h"

namespace {

TEST(ErrorSound, SweepsInEqualStepsWithSilenceAfterEachTone) {
  pc::FakeClock clock(10, 0, 0);
  pc::FakeIdle idle(clock, 1);
  for (int run = 0; run < 5; ++run) {
    pc::RecordingSpeaker speaker;
    pc::MachineScope scope(pc::Machine{.clock = &clock, .idle = &idle, .speaker = &speaker});
    const uint64_t start_ms = clock.MonotonicMs();
    dl::ErrorSound();
    const auto& tones = speaker.tones();
    ASSERT_GE(tones.size(), 21u);
    ASSERT_LE(tones.size(), 40u);
    EXPECT_EQ(speaker.stops(), static_cast<int>(tones.size()));
    EXPECT_GE(tones[0], 50);
    EXPECT_LT(tones[0], 2050);
    const int step = std::abs(tones[1] - tones[0]);
    EXPECT_GE(step, 2);
    EXPECT_LE(step, 31);
    // Only the absolute difference is compared, so the test does not check whether the sweep rises
    // or falls.
    for (size_t i = 1; i < tones.size(); ++i) EXPECT_EQ(std::abs(tones[i] - tones[i - 1]), step);
    EXPECT_EQ(clock.MonotonicMs() - start_ms, 10 * tones.size());  // 10 ms per tone
  }
}

}  // namespace
