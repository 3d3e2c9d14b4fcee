#include "platform/uart8250.h"

namespace pc {

void Uart8250::reset() {
  rbr_ = 0;
  ier_ = 0;
  lcr_ = 0;
  mcr_ = 0;
  lsr_ = lsr::kTransmitEmpty | lsr::kShifterEmpty;
  msr_ &= static_cast<uint8_t>(~msr::kDeltas);  // the status bits follow the input lines
  scr_ = 0;
  dll_ = 0;
  dlm_ = 0;
  thre_pending_ = false;
  fifo_on_ = false;
  update_irq();
}

uint8_t Uart8250::pending_ident() const {
  if ((ier_ & ier::kLineStatus) && (lsr_ & lsr::kErrors)) return iir::kLineStatus;
  if ((ier_ & ier::kReceivedData) && (lsr_ & lsr::kDataReady)) return iir::kReceivedData;
  if ((ier_ & ier::kTransmitEmpty) && thre_pending_) return iir::kTransmitEmpty;
  if ((ier_ & ier::kModemStatus) && (msr_ & msr::kDeltas)) return iir::kModemStatus;
  return iir::kNonePending;
}

void Uart8250::update_irq() {
  // OUT2 is the PC's gate between the chip's INTRPT pin and the bus.
  const bool level = pending_ident() != iir::kNonePending && (mcr_ & mcr::kOut2) != 0;
  if (level == irq_level_) return;
  irq_level_ = level;
  if (irq_callback_) irq_callback_(level);
}

uint8_t Uart8250::peek(int offset) const {
  switch (offset & 7) {
    case uart_reg::kData:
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

uint8_t Uart8250::read(int offset) {
  const uint8_t value = peek(offset);
  switch (offset & 7) {
    case uart_reg::kData:
      if (!(lcr_ & lcr::kDivisorLatch)) lsr_ &= static_cast<uint8_t>(~lsr::kDataReady);
      break;
    case uart_reg::kIntIdent:
      // Reading IIR while it names the transmit interrupt is what acknowledges it.
      if ((value & iir::kIdMask) == iir::kTransmitEmpty && !(value & iir::kNonePending)) {
        thre_pending_ = false;
      }
      break;
    case uart_reg::kLineStatus:
      lsr_ &= static_cast<uint8_t>(~lsr::kErrors);
      break;
    case uart_reg::kModemStatus:
      msr_ &= static_cast<uint8_t>(~msr::kDeltas);
      break;
    default:
      break;
  }
  update_irq();
  return value;
}

void Uart8250::write(int offset, uint8_t value) {
  switch (offset & 7) {
    case uart_reg::kData:
      if (lcr_ & lcr::kDivisorLatch) {
        dll_ = value;
        break;
      }
      // The byte goes straight through the shifter: the line takes it at once, so THR is
      // empty again when the write returns and the transmit interrupt is raised anew.
      thre_pending_ = false;
      lsr_ &= static_cast<uint8_t>(~(lsr::kTransmitEmpty | lsr::kShifterEmpty));
      if (transmit_) transmit_(value);
      lsr_ |= lsr::kTransmitEmpty | lsr::kShifterEmpty;
      thre_pending_ = true;
      break;
    case uart_reg::kIntEnable:
      if (lcr_ & lcr::kDivisorLatch) {
        dlm_ = value;
        break;
      }
      ier_ = value & ier::kMask;
      // The real chip raises the transmit interrupt again whenever ETBEI is written 1 while
      // THR is empty; drivers rely on it to restart sending.
      if ((ier_ & ier::kTransmitEmpty) && (lsr_ & lsr::kTransmitEmpty)) thre_pending_ = true;
      break;
    case uart_reg::kIntIdent:
      fifo_on_ = (value & fcr::kEnable) != 0;
      break;
    case uart_reg::kLineControl:
      lcr_ = value;
      break;
    case uart_reg::kModemControl:
      mcr_ = value & mcr::kMask;
      break;
    case uart_reg::kLineStatus:
    case uart_reg::kModemStatus:
      break;  // read-only on the 8250
    default:
      scr_ = value;
      break;
  }
  update_irq();
  if ((offset & 7) == uart_reg::kLineControl && !(lcr_ & lcr::kDivisorLatch) && line_settings_) {
    line_settings_(divisor(), lcr_);
  }
}

void Uart8250::set_modem_line(uint8_t bit, uint8_t delta, bool on) {
  const bool was = (msr_ & bit) != 0;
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
  if (lsr_ & lsr::kDataReady) lsr_ |= lsr::kOverrun;
  rbr_ = byte;
  lsr_ |= lsr::kDataReady;
  update_irq();
}

}  // namespace pc
