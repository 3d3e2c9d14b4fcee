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

// Only a read that clears something looks at the interrupt output again: the output follows
// the chip's state, and a read that changes nothing leaves it as it was.
uint8_t Uart8250::read(int offset) {
  switch (offset & 7) {
    case uart_reg::kData:
      if (lcr_ & lcr::kDivisorLatch) return dll_;
      if (lsr_ & lsr::kDataReady) {
        lsr_ &= static_cast<uint8_t>(~lsr::kDataReady);
        update_irq();
      }
      return rbr_;
    case uart_reg::kIntIdent: {
      const uint8_t ident = pending_ident();
      // Reading IIR while it names the transmit interrupt is what acknowledges it.
      if (ident == iir::kTransmitEmpty) {
        thre_pending_ = false;
        update_irq();
      }
      return static_cast<uint8_t>(ident | (fifo_on_ ? iir::kFifoOn : 0));
    }
    case uart_reg::kLineStatus: {
      const uint8_t value = lsr_;
      if (lsr_ & lsr::kErrors) {
        lsr_ &= static_cast<uint8_t>(~lsr::kErrors);
        update_irq();
      }
      return value;
    }
    case uart_reg::kModemStatus: {
      const uint8_t value = msr_;
      if (msr_ & msr::kDeltas) {
        msr_ &= static_cast<uint8_t>(~msr::kDeltas);
        update_irq();
      }
      return value;
    }
    default:
      return peek(offset);
  }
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
