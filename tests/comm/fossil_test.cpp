// FOSSIL calls as INT 14h sees them: speed codes and the calls each operation makes.
#include "comm/fossil.h"

#include <gtest/gtest.h>

#include "serial_test_machine.h"

namespace dl {
namespace {

// Each test gets the serial test machine, whose FOSSIL records every INT 14h call in calls_.
class FossilInterface : public ::testing::Test, public SerialTestMachine {};

TEST_F(FossilInterface, SpeedCodesFollowTheTableAndWrapAbove38400) {
  struct Case {
    int32_t bps;
    uint8_t al;
  };
  // 57600, 76800 and 115200 reuse the codes of 300, 600 and 1200; speeds with no entry, such as
  // 110, 14400 or -1, get 0x03, the same AL as 19200.
  const Case cases[] = {
      {300, 0x43},    {600, 0x63},    {1200, 0x83},  {2400, 0xA3},  {4800, 0xC3},
      {9600, 0xE3},   {19200, 0x03},  {38400, 0x23}, {57600, 0x43}, {76800, 0x63},
      {115200, 0x83}, {110, 0x03},    {14400, 0x03}, {65836, 0x03},  // 300 above 64K: no match
      {-1, 0x03},     {230400, 0x03},
  };
  // The port index set here has to come back in DX on every speed call.
  FossilPortIndex() = 2;
  for (const Case& c : cases) {
    calls_.clear();
    FossilSetSpeed(c.bps);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_EQ(calls_[0].ah(), 0x00) << c.bps;
    EXPECT_EQ(calls_[0].al(), c.al) << c.bps;
    EXPECT_EQ(calls_[0].dx, 2) << c.bps;
  }
}

TEST_F(FossilInterface, ReceiveWithNothingWaitingMakesOnlyTheStatusCall) {
  uint8_t byte = 0xAA;
  // A false return still writes 0 into byte, which held 0xAA before.
  EXPECT_FALSE(FossilReceive(byte));
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(FossilCalls(), (std::vector<std::pair<uint8_t, uint16_t>>{{0x03, 0}}));
  // Once a byte has been fed, the last call is function 02h, which hands it over.
  com1_.Feed("m");
  EXPECT_TRUE(FossilReceive(byte));
  EXPECT_EQ(byte, 'm');
  EXPECT_EQ(calls_.back().ah(), 0x02);
}

TEST_F(FossilInterface, InitIsTrueOnlyForTheSignature) {
  EXPECT_TRUE(FossilInit());
  EXPECT_EQ(calls_.back().bx, 0);
  pc::SerialLines lines;
  // A FOSSIL service built with false is installed through its own machine scope, and FossilInit
  // then reports false.
  pc::FossilService absent(lines, false);
  pc::Machine machine;
  machine.fossil = &absent;
  pc::MachineScope scope(machine);
  EXPECT_FALSE(FossilInit());
}

TEST_F(FossilInterface, SendStatusDeinitAndDrainUseTheirFunctions) {
  FossilSend('s');
  const uint16_t status = FossilStatus();
  FossilDeinit();
  FossilDrain();
  EXPECT_EQ(com1_.sent(), "s");
  EXPECT_EQ(status & kFossilCarrier, kFossilCarrier);
  EXPECT_EQ(FossilCalls(), (std::vector<std::pair<uint8_t, uint16_t>>{
                               {0x01, 0}, {0x03, 0}, {0x05, 0}, {0x08, 0}}));
}

}  // namespace
}  // namespace dl
