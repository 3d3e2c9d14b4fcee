/*
 * Models an 8250 UART's registers. reset clears them, and peek reads them by the offset's low
 * three bits. Modem-line and receive events set status bits and then recompute the interrupt state
 * through update_irq.
 */
#include "platform/uart8250.h"

namespace pc {

void Uart8250::reset() {
  rbr_ = 0;
  ier_ = 0;
  lcr_ = 0;
  mcr_ = 0;
  // After reset the transmitter reads as empty, so output can start at once.
  lsr_ = lsr::kTransmitEmpty | lsr::kShifterEmpty;
  msr_ &= static_cast<uint8_t>(~msr::kDeltas);  // the status bits follow the input lines
  scr_ = 0;
  dll_ = 0;
  dlm_ = 0;
  thre_pending_ = false;
  fifo_on_ = false;
  update_irq();
}

uint8_t Uart8250::peek(int offset) const {
  // Only the low three bits select the register, so offset 9 reads the same as offset 1.
  switch (offset & 7) {
    case uart_reg::kData:
      // With the divisor latch bit set in LCR, offsets 0 and 1 read the divisor bytes instead.
      return (lcr_ & lcr::kDivisorLatch) ? dll_ : rbr_;
    case uart_reg::kIntEnable:
      return (lcr_ & lcr::kDivisorLatch) ? dlm_ : ier_;
    case uart_reg::kIntIdent:
      return static_cast<uint8_t>(pending_ident() | (fifo_on_ ? iir::kFifoOn : 0));
    case uart_reg::kLineControl:
      return lcr_;
    case uart_reg::kModemControl:
      return mcr_;
    case uart_reg::kLineStatus:
      return lsr_;
    case uart_reg::kModemStatus:
      return msr_;
    default:
      return scr_;
  }
}

void Uart8250::set_modem_line(uint8_t bit, uint8_t delta, bool on) {
  const bool was = (msr_ & bit) != 0;
  // An unchanged line sets no delta bit and leaves the interrupt state alone.
  if (was == on) return;
  msr_ = static_cast<uint8_t>(on ? (msr_ | bit) : (msr_ & ~bit));
  msr_ |= delta;
  update_irq();
}

void Uart8250::set_ri(bool on) {
  const bool was = (msr_ & msr::kRing) != 0;
  if (was == on) return;
  msr_ = static_cast<uint8_t>(on ? (msr_ | msr::kRing) : (msr_ & ~msr::kRing));
  if (!on) msr_ |= msr::kRingEnded;  // only the trailing edge of a ring is reported
  update_irq();
}

void Uart8250::receive(uint8_t byte) {
  // A byte that arrives before the last one was read sets overrun and replaces the old byte.
  if (lsr_ & lsr::kDataReady) lsr_ |= lsr::kOverrun;
  rbr_ = byte;
  lsr_ |= lsr::kDataReady;
  update_irq();
}

}  // namespace pc
