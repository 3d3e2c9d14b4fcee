// The FOSSIL driver as INT 14h serves it: signature, status bits, receive and transmit.
#include "platform/fossil_service.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/line_fake.h"
#include "platform/line_filters.h"
#include "platform/machine.h"

namespace pc {
namespace {

class Fossil : public ::testing::Test {
 protected:
  // Members are built in declaration order, so clock_ must precede idle_, lines_ must precede
  // service_, and scope_ must come last so the Machine points only at built objects; the true
  // argument turns the FOSSIL answers on, which FossilAbsent turns off.
  Fossil()
      : idle_(clock_),
        service_(lines_, true),
        scope_(Machine{.clock = &clock_, .idle = &idle_, .fossil = &service_}) {
    lines_.Attach(2, &line_);
  }
  uint16_t Call(uint8_t function, uint8_t al = 0, uint16_t dx = 1) {
    Registers regs;
    // AH carries the function and AL its argument, so Call(kSetSpeed, 0xE3) sends ax = kSetSpeed
    // << 8 | 0xE3.
    regs.ax = static_cast<uint16_t>(function << 8 | al);
    regs.dx = dx;
    int14(regs);
    // The reply comes back in ax: status bits, a received byte, or the signature after kInit.
    return regs.ax;
  }

  FakeClock clock_;
  FakeIdle idle_;
  FakeLine line_;
  SerialLines lines_;
  FossilService service_;
  MachineScope scope_;
};

TEST_F(Fossil, InitialisationAnswersTheSignature) {
  EXPECT_EQ(Call(fossil_api::kInit), fossil_api::kSignature);
}

TEST_F(Fossil, StatusShowsWaitingByteAndCarrier) {
  const uint16_t idle_status = Call(fossil_api::kStatus);
  EXPECT_EQ(idle_status & fossil_api::kDataReady, 0);
  EXPECT_EQ(idle_status & fossil_api::kCarrier, fossil_api::kCarrier);
  line_.Feed("R");
  EXPECT_EQ(Call(fossil_api::kStatus) & fossil_api::kDataReady, fossil_api::kDataReady);
  // The byte seen by the status call is the one received next.
  EXPECT_EQ(Call(fossil_api::kReceive), 'R');
  EXPECT_EQ(Call(fossil_api::kStatus) & fossil_api::kDataReady, 0);
  line_.Hangup();
  EXPECT_EQ(Call(fossil_api::kStatus) & fossil_api::kCarrier, 0);
}

TEST_F(Fossil, TelnetCommandsArePassedOverABoundedNumberAtATime) {
  auto inner = std::make_unique<FakeLine>();
  FakeLine& wire = *inner;
  TelnetLine telnet(std::move(inner));
  lines_.Attach(2, &telnet);
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "\xFF\xFD\x63";  // DO an option we refuse
  wire.Feed(flood + "k");
  int calls = 1;
  // The cap of 100 stops the loop if data never shows, and at least three calls show that the
  // commands were not all consumed in one call.
  while ((Call(fossil_api::kStatus) & fossil_api::kDataReady) == 0 && calls < 100) {
    // Each status call does a bounded part of the work.
    EXPECT_GT(wire.pending_input(), 0u);
    ++calls;
  }
  EXPECT_GE(calls, 3);
  EXPECT_EQ(Call(fossil_api::kReceive), 'k');
}

TEST_F(Fossil, SpeedCodeSetsTheLineSpeed) {
  const std::pair<uint8_t, uint32_t> cases[] = {
      {0x43, 300}, {0xE3, 9600}, {0x03, 19200}, {0x23, 38400}, {0xA3, 2400}};
  for (const auto& [al, bps] : cases) {
    Call(fossil_api::kSetSpeed, al);
    EXPECT_EQ(line_.speed(), bps) << int(al);
  }
}

TEST_F(Fossil, TransmitSendsTheByteOnThatPortsLine) {
  Call(fossil_api::kTransmit, 'T');
  Call(fossil_api::kTransmit, 'U', 0);  // COM1 has no line here
  EXPECT_EQ(line_.sent(), "T");
}

TEST_F(Fossil, ReceiveOnAHungUpLineAnswersTimeoutInsteadOfWaitingForever) {
  line_.Hangup();
  // Only the timeout bit is checked, so the low byte may hold anything.
  EXPECT_EQ(Call(fossil_api::kReceive) & fossil_api::kTimeout, fossil_api::kTimeout);
}

TEST(FossilAbsent, BiosAloneKnowsNoSignature) {
  SerialLines lines;
  FossilService bios_only(lines, false);
  Machine machine;
  machine.fossil = &bios_only;
  MachineScope scope(machine);
  Registers regs;
  regs.ax = fossil_api::kInit << 8;
  int14(regs);
  EXPECT_NE(regs.ax, fossil_api::kSignature);
  // With no FOSSIL service in the machine at all, int14 still returns without the signature.
  MachineScope bare(Machine{});
  regs.ax = fossil_api::kInit << 8;
  int14(regs);
  EXPECT_NE(regs.ax, fossil_api::kSignature);
}

}  // namespace
}  // namespace pc
