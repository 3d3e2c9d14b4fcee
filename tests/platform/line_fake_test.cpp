// The in-memory line the tests use for a caller: its deadline, and what a hang-up does to writes.
#include "platform/line_fake.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/clock.h"

namespace pc {
namespace {

TEST(FakeLine, AReadThatFindsNothingPastTheDeadlineThrows) {
  FakeClock clock;
  FakeLine line;
  line.SetDeadline(clock, 1000);
  uint8_t byte = 0;
  EXPECT_EQ(line.Read(byte), LineRead::kNothingYet);
  clock.AdvanceMs(1000);
  EXPECT_EQ(line.Read(byte), LineRead::kNothingYet);  // at the deadline it still waits
  clock.AdvanceMs(1);
  line.Feed("a");
  EXPECT_EQ(line.Read(byte), LineRead::kByte);  // bytes fed are read past it
  EXPECT_EQ(byte, 'a');
  EXPECT_THROW(line.Read(byte), std::runtime_error);
  line.Hangup();
  EXPECT_EQ(line.Read(byte), LineRead::kClosed);  // a hung-up line answers, it never throws
}

TEST(FakeLine, WithoutADeadlineAReadWaitsForEver) {
  FakeClock clock;
  FakeLine line;
  clock.AdvanceMs(24ull * 60 * 60 * 1000);
  uint8_t byte = 0;
  EXPECT_EQ(line.Read(byte), LineRead::kNothingYet);
}

TEST(FakeLine, BytesWrittenAfterTheHangUpAreDroppedAndCounted) {
  FakeLine line;
  line.Write(reinterpret_cast<const uint8_t*>("ab"), 2);
  line.Hangup();
  line.Write(reinterpret_cast<const uint8_t*>("cde"), 3);
  EXPECT_EQ(line.sent(), "ab");
  EXPECT_EQ(line.dropped(), 3u);
}

}  // namespace
}  // namespace pc
