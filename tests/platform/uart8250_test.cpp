// The 8250 alone: its registers, interrupt priorities, the transmit re-arm and the modem lines.
#include "platform/uart8250.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

using namespace uart_reg;

// The callbacks record every change of the IRQ line level and every transmitted byte, in order,
// for the tests to compare.
class UartChip : public ::testing::Test {
 protected:
  UartChip() {
    uart.set_irq_callback([this](bool level) { irq_changes.push_back(level); });
    uart.set_transmit_callback([this](uint8_t byte) { sent.push_back(byte); });
  }
  Uart8250 uart;
  std::vector<bool> irq_changes;
  std::vector<uint8_t> sent;
};

TEST_F(UartChip, ResetGivesThePowerOnRegisters) {
  uart.write(kLineControl, 0x1B);
  uart.write(kModemControl, 0x0B);
  uart.write(kIntEnable, 0x0F);
  uart.set_dcd(true);
  uart.receive('x');
  uart.reset();
  // After reset, IER, LCR and MCR read zero, IIR reads 0x01 (no interrupt pending), and LSR shows
  // only the transmitter empty bits.
  EXPECT_EQ(uart.peek(kIntEnable), 0x00);
  EXPECT_EQ(uart.peek(kIntIdent), 0x01);
  EXPECT_EQ(uart.peek(kLineControl), 0x00);
  EXPECT_EQ(uart.peek(kModemControl), 0x00);
  EXPECT_EQ(uart.peek(kLineStatus), lsr::kTransmitEmpty | lsr::kShifterEmpty);
  // The modem inputs are still wired; only their change bits are forgotten.
  EXPECT_EQ(uart.peek(kModemStatus), msr::kDcd);
}

TEST_F(UartChip, InterruptSourcesAreNamedByPriorityAndClearedByTheirOwnRead) {
  uart.write(kIntEnable, ier::kMask);
  uart.receive('a');
  // A second byte arriving before the first is read overruns it.
  uart.receive('b');  // overruns the first: a line status condition
  uart.set_cts(true);
  // Each row: the IIR seen, then the access that clears that source.
  struct Step {
    uint8_t iir;
    int clearing_read;
  };
  // The rows run in priority order, highest first. ASSERT stops at the first mismatch, because
  // each later row depends on the clears before it.
  const Step steps[] = {
      {iir::kLineStatus, kLineStatus},
      {iir::kReceivedData, kData},
      {iir::kTransmitEmpty, kIntIdent},  // reading IIR that names it is the acknowledgement
      {iir::kModemStatus, kModemStatus},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(uart.peek(kIntIdent), step.iir);
    uart.read(step.clearing_read);
  }
  EXPECT_EQ(uart.peek(kIntIdent), iir::kNonePending);
  // Reading LSR in the first step also cleared the overrun error bit.
  EXPECT_EQ(uart.peek(kLineStatus) & lsr::kErrors, 0);
}

TEST_F(UartChip, ReceivedByteIsReadOnceAndPeekChangesNothing) {
  uart.receive('Z');
  EXPECT_EQ(uart.peek(kData), 'Z');
  EXPECT_EQ(uart.peek(kLineStatus) & lsr::kDataReady, lsr::kDataReady);
  EXPECT_EQ(uart.read(kData), 'Z');
  EXPECT_EQ(uart.peek(kLineStatus) & lsr::kDataReady, 0);
}

TEST_F(UartChip, WritingEtbeiWhileThrIsEmptyRaisesTheTransmitInterruptAgain) {
  uart.write(kIntEnable, ier::kTransmitEmpty);
  // Enabling the transmit interrupt while THR is already empty raises it at once; reading IIR then
  // acknowledges it.
  ASSERT_EQ(uart.read(kIntIdent), iir::kTransmitEmpty);
  ASSERT_EQ(uart.peek(kIntIdent), iir::kNonePending);
  uart.write(kIntEnable, 0);
  // Clearing and setting the enable bit again re-arms the interrupt without any byte being sent.
  uart.write(kIntEnable, ier::kTransmitEmpty);
  EXPECT_EQ(uart.peek(kIntIdent), iir::kTransmitEmpty);
  // Writing THR also clears it, until the byte has gone and THR is empty again.
  uart.write(kData, 'q');
  // The byte goes to the transmit callback at once, so THR is empty again right after the write.
  EXPECT_EQ(sent, std::vector<uint8_t>{'q'});
  EXPECT_EQ(uart.peek(kLineStatus) & lsr::kTransmitEmpty, lsr::kTransmitEmpty);
  EXPECT_EQ(uart.peek(kIntIdent), iir::kTransmitEmpty);
}

TEST_F(UartChip, ModemStatusDeltasFollowChangesOnly) {
  uart.set_dcd(true);
  uart.set_cts(true);
  EXPECT_EQ(uart.read(kModemStatus), msr::kDcd | msr::kCts | msr::kDeltaDcd | msr::kDeltaCts);
  EXPECT_EQ(uart.read(kModemStatus), msr::kDcd | msr::kCts);
  // Setting DCD to the level it already has sets no delta bit.
  uart.set_dcd(true);  // no change, no delta
  EXPECT_EQ(uart.peek(kModemStatus), msr::kDcd | msr::kCts);
  uart.set_dcd(false);
  EXPECT_EQ(uart.peek(kModemStatus), msr::kCts | msr::kDeltaDcd);
  uart.read(kModemStatus);
  // Only the trailing edge of RI, when it goes from on to off, sets the ring bit.
  uart.set_ri(true);  // the leading edge of a ring is not reported
  EXPECT_EQ(uart.peek(kModemStatus) & msr::kDeltas, 0);
  uart.set_ri(false);
  EXPECT_EQ(uart.peek(kModemStatus) & msr::kDeltas, msr::kRingEnded);
}

TEST_F(UartChip, Out2GatesTheInterruptLine) {
  uart.write(kIntEnable, ier::kReceivedData);
  uart.receive('1');
  EXPECT_FALSE(uart.irq_line());
  // With OUT2 clear, a pending received-data interrupt never reaches the IRQ line and no change is
  // reported.
  EXPECT_TRUE(irq_changes.empty());
  uart.write(kModemControl, mcr::kDtr | mcr::kRts | mcr::kOut2);
  EXPECT_TRUE(uart.irq_line());
  uart.read(kData);
  EXPECT_FALSE(uart.irq_line());
  // Exactly one rise, when OUT2 was set, and one fall, when the read of the data register cleared
  // the source.
  EXPECT_EQ(irq_changes, (std::vector<bool>{true, false}));
}

TEST_F(UartChip, DivisorLatchSitsUnderDataAndIerWhileDlabIsSet) {
  uart.write(kIntEnable, ier::kReceivedData);
  uart.write(kLineControl, lcr::kDivisorLatch | 0x03);
  // With DLAB set, this write goes to the divisor's low byte and the next one to its high byte,
  // not to THR and IER.
  uart.write(kData, 0x80);
  uart.write(kIntEnable, 0x01);
  uart.write(kLineControl, 0x03);
  // High byte 0x01 and low byte 0x80 give 0x0180, that is 384.
  EXPECT_EQ(uart.divisor(), 0x0180);
  EXPECT_TRUE(sent.empty());
  // IER keeps the value written before DLAB was set.
  EXPECT_EQ(uart.peek(kIntEnable), ier::kReceivedData);
}

TEST_F(UartChip, FifoControlWritesAreAcceptedAndZeroTurnsTheFifoOff) {
  uart.write(kIntIdent, fcr::kEnable);
  EXPECT_TRUE(uart.fifo_enabled());
  // Enabling the FIFO sets the FIFO bits in IIR as well as the no-interrupt bit.
  EXPECT_EQ(uart.peek(kIntIdent), iir::kFifoOn | iir::kNonePending);
  uart.write(kIntIdent, 0);
  EXPECT_FALSE(uart.fifo_enabled());
  EXPECT_EQ(uart.peek(kIntIdent), iir::kNonePending);
}

}  // namespace
}  // namespace pc
