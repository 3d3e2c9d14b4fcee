// One 8259: edge-latched requests, the mask, priorities against what is in service, EOI.
#include "platform/pic8259.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

TEST(Pic8259, MaskedRequestWaitsLatchedUntilUnmasked) {
  Pic8259 pic(0x08, 0xFF);
  pic.set_line(4, true);
  EXPECT_EQ(pic.pending(), -1);
  EXPECT_EQ(pic.requests(), 0x10);
  pic.write(1, 0xEF);
  EXPECT_EQ(pic.read(1), 0xEF);
  EXPECT_EQ(pic.pending(), 4);
  EXPECT_EQ(pic.acknowledge(), 4);
  EXPECT_EQ(pic.in_service(), 0x10);
  // The line is still high: no new edge, no new request.
  EXPECT_EQ(pic.pending(), -1);
  pic.write(0, pic_cmd::kNonSpecificEoi);
  EXPECT_EQ(pic.in_service(), 0);
  EXPECT_EQ(pic.pending(), -1);
}

TEST(Pic8259, InServiceBlocksItsOwnAndLowerPrioritiesOnly) {
  Pic8259 pic(0x08, 0x00);
  pic.set_line(3, true);
  ASSERT_EQ(pic.acknowledge(), 3);
  pic.set_line(4, true);
  EXPECT_EQ(pic.pending(), -1);  // IRQ 4 ranks below 3
  pic.set_line(1, true);
  EXPECT_EQ(pic.pending(), 1);
  ASSERT_EQ(pic.acknowledge(), 1);
  // Non-specific EOI ends the highest in service first.
  pic.write(0, pic_cmd::kNonSpecificEoi);
  EXPECT_EQ(pic.in_service(), 0x08);
  pic.write(0, pic_cmd::kSpecificEoi | 3);
  EXPECT_EQ(pic.in_service(), 0);
  EXPECT_EQ(pic.pending(), 4);
}

TEST(Pic8259, LineFallingBeforeServiceWithdrawsTheRequest) {
  Pic8259 pic(0x08, 0x00);
  pic.set_line(5, true);
  pic.set_line(5, false);
  EXPECT_EQ(pic.pending(), -1);
}

TEST(Pic8259, InitialisationWordsSetTheVectorBaseAndOcw3SelectsIsr) {
  Pic8259 pic(0x08, 0xB8);
  pic.write(0, pic_cmd::kInit | pic_cmd::kInitNeedsIcw4);
  pic.write(1, 0x50);  // ICW2
  pic.write(1, 0x04);  // ICW3
  pic.write(1, 0x01);  // ICW4
  EXPECT_EQ(pic.vector_base(), 0x50);
  EXPECT_EQ(pic.mask(), 0x00);
  pic.write(1, 0xFE);  // an OCW1 again
  EXPECT_EQ(pic.mask(), 0xFE);
  pic.set_line(0, false);
  pic.set_line(6, true);
  pic.write(1, 0x00);
  pic.acknowledge();
  pic.write(0, pic_cmd::kOcw3 | pic_cmd::kOcw3ReadIsr);
  EXPECT_EQ(pic.read(0), 0x40);
  pic.write(0, pic_cmd::kOcw3 | pic_cmd::kOcw3ReadIrr);
  EXPECT_EQ(pic.read(0), 0x00);
  pic.reset();
  EXPECT_EQ(pic.vector_base(), 0x08);
  EXPECT_EQ(pic.mask(), 0xB8);
}

}  // namespace
}  // namespace pc
