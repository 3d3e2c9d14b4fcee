// The 8250-family UART of one COM port, as the chip sees it: eight register offsets, an
// interrupt output gated by OUT2, a transmit output, and the modem lines as inputs.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

// Register offsets from the port's base address.
// The rate at divisor 1: the 1.8432 MHz crystal divided by 16.
constexpr int kUartClockHz = 115200;

namespace uart_reg {
constexpr int kData = 0;          // RBR (read), THR (write); divisor low byte while DLAB is set
constexpr int kIntEnable = 1;     // IER; divisor high byte while DLAB is set
constexpr int kIntIdent = 2;      // IIR (read), FCR (write, 16550)
constexpr int kLineControl = 3;   // LCR
constexpr int kModemControl = 4;  // MCR
constexpr int kLineStatus = 5;    // LSR
constexpr int kModemStatus = 6;   // MSR
constexpr int kScratch = 7;       // SCR
}  // namespace uart_reg

namespace ier {
constexpr uint8_t kReceivedData = 0x01;   // ERBFI: a byte waits in RBR
constexpr uint8_t kTransmitEmpty = 0x02;  // ETBEI: THR may take the next byte
constexpr uint8_t kLineStatus = 0x04;     // ELSI: overrun, parity, framing error or break
constexpr uint8_t kModemStatus = 0x08;    // EDSSI: a modem line changed
constexpr uint8_t kMask = 0x0F;
}  // namespace ier

namespace iir {
constexpr uint8_t kNonePending = 0x01;       // bit 0 set: no interrupt waits
constexpr uint8_t kModemStatus = 0x00;       // lowest priority: cleared by reading MSR
constexpr uint8_t kTransmitEmpty = 0x02;     // cleared by reading IIR or writing THR
constexpr uint8_t kReceivedData = 0x04;      // cleared by reading RBR
constexpr uint8_t kLineStatus = 0x06;        // highest priority: cleared by reading LSR
constexpr uint8_t kIdMask = 0x0E;            // bits 1-3 name the source
constexpr uint8_t kCharacterTimeout = 0x08;  // 16550: added to kReceivedData when bytes wait
constexpr uint8_t kFifoOn = 0xC0;            // 16550 with its FIFO enabled
}  // namespace iir

namespace fcr {
constexpr uint8_t kOff = 0x00;     // FIFO off: the chip behaves as an 8250
constexpr uint8_t kEnable = 0x01;  // FIFO on
}  // namespace fcr

namespace lcr {
constexpr uint8_t kWordLength = 0x03;  // WLS: data bits minus five
constexpr uint8_t kEightDataBits = 0x03;
constexpr uint8_t kTwoStopBits = 0x04;   // STB
constexpr uint8_t kParityEnable = 0x08;  // PEN
constexpr uint8_t kEvenParity = 0x10;    // EPS
constexpr uint8_t kStickParity = 0x20;   // SP: the parity bit fixed, 1 without EPS, 0 with it
constexpr uint8_t kBreak = 0x40;         // the line held at space
constexpr uint8_t kDivisorLatch = 0x80;  // DLAB: offsets 0 and 1 reach the divisor
// The parity settings as a driver writes them.
constexpr uint8_t kNoParity = 0x00;
constexpr uint8_t kOddParityBits = kParityEnable;
constexpr uint8_t kEvenParityBits = kParityEnable | kEvenParity;
constexpr uint8_t kMarkParityBits = kParityEnable | kStickParity;
constexpr uint8_t kSpaceParityBits = kParityEnable | kEvenParity | kStickParity;
}  // namespace lcr

namespace mcr {
constexpr uint8_t kDtr = 0x01;   // data terminal ready
constexpr uint8_t kRts = 0x02;   // request to send
constexpr uint8_t kOut1 = 0x04;  // unused on the PC
constexpr uint8_t kOut2 = 0x08;  // connects the interrupt output to the controller
constexpr uint8_t kLoop = 0x10;  // loopback (not modelled)
constexpr uint8_t kMask = 0x1F;
}  // namespace mcr

namespace lsr {
constexpr uint8_t kDataReady = 0x01;      // DR: a byte waits in RBR
constexpr uint8_t kOverrun = 0x02;        // OE: a byte arrived before RBR was read
constexpr uint8_t kParity = 0x04;         // PE
constexpr uint8_t kFraming = 0x08;        // FE
constexpr uint8_t kBreak = 0x10;          // BI
constexpr uint8_t kTransmitEmpty = 0x20;  // THRE: the driver may write the next byte
constexpr uint8_t kShifterEmpty = 0x40;   // TEMT: nothing left to send
constexpr uint8_t kErrors = kOverrun | kParity | kFraming | kBreak;
}  // namespace lsr

namespace msr {
constexpr uint8_t kDeltaCts = 0x01;   // DCTS: CTS changed since the last read
constexpr uint8_t kDeltaDsr = 0x02;   // DDSR
constexpr uint8_t kRingEnded = 0x04;  // TERI: the ring indicator went off
constexpr uint8_t kDeltaDcd = 0x08;   // DDCD
constexpr uint8_t kCts = 0x10;        // clear to send
constexpr uint8_t kDsr = 0x20;        // data set ready
constexpr uint8_t kRing = 0x40;       // ring indicator
constexpr uint8_t kDcd = 0x80;        // data carrier detect
constexpr uint8_t kDeltas = 0x0F;
}  // namespace msr

class Uart8250 {
 public:
  // The interrupt output as the bus sees it (already gated by OUT2).
  using IrqCallback = std::function<void(bool level)>;
  // A byte leaves the transmit holding register for the line.
  using TransmitCallback = std::function<void(uint8_t byte)>;
  // The line settings take effect: an LCR write with DLAB clear, as a driver closes the latch.
  using LineSettingsCallback = std::function<void(uint16_t divisor, uint8_t line_control)>;

  Uart8250() { reset(); }

  void set_irq_callback(IrqCallback callback) { irq_callback_ = std::move(callback); }
  void set_transmit_callback(TransmitCallback callback) { transmit_ = std::move(callback); }
  void set_line_settings_callback(LineSettingsCallback callback) {
    line_settings_ = std::move(callback);
  }

  // Power-on state: IER 0, IIR 01h, LCR 0, MCR 0, LSR THRE|TEMT, no deltas.
  void reset();

  uint8_t read(int offset);
  void write(int offset, uint8_t value);
  // The value read() would give, without clearing anything.
  uint8_t peek(int offset) const;

  // Input lines from the modem side.
  void set_cts(bool on) { set_modem_line(msr::kCts, msr::kDeltaCts, on); }
  void set_dsr(bool on) { set_modem_line(msr::kDsr, msr::kDeltaDsr, on); }
  void set_dcd(bool on) { set_modem_line(msr::kDcd, msr::kDeltaDcd, on); }
  void set_ri(bool on);
  // A byte arrives from the line; one arriving before RBR was read overruns it.
  void receive(uint8_t byte);

  bool receive_ready() const { return (lsr_ & lsr::kDataReady) != 0; }
  bool irq_line() const { return irq_level_; }
  uint16_t divisor() const { return static_cast<uint16_t>(dlm_ << 8 | dll_); }
  uint8_t line_control() const { return lcr_; }
  uint8_t modem_control() const { return mcr_; }
  bool fifo_enabled() const { return fifo_on_; }

 private:
  void set_modem_line(uint8_t bit, uint8_t delta, bool on);
  // Every port access of a driver asks these: inline, and the callback only on a change.
  uint8_t pending_ident() const {
    if ((ier_ & ier::kLineStatus) && (lsr_ & lsr::kErrors)) return iir::kLineStatus;
    if ((ier_ & ier::kReceivedData) && (lsr_ & lsr::kDataReady)) return iir::kReceivedData;
    if ((ier_ & ier::kTransmitEmpty) && thre_pending_) return iir::kTransmitEmpty;
    if ((ier_ & ier::kModemStatus) && (msr_ & msr::kDeltas)) return iir::kModemStatus;
    return iir::kNonePending;
  }
  void update_irq() {
    // OUT2 is the PC's gate between the chip's INTRPT pin and the bus.
    const bool level = (mcr_ & mcr::kOut2) != 0 && pending_ident() != iir::kNonePending;
    if (level == irq_level_) return;
    irq_level_ = level;
    if (irq_callback_) irq_callback_(level);
  }

  IrqCallback irq_callback_;
  TransmitCallback transmit_;
  LineSettingsCallback line_settings_;
  uint8_t rbr_ = 0;
  uint8_t ier_ = 0;
  uint8_t lcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t lsr_ = 0;
  uint8_t msr_ = 0;
  uint8_t scr_ = 0;
  uint8_t dll_ = 0;
  uint8_t dlm_ = 0;
  bool thre_pending_ =
      false;  // the transmit interrupt is raised until IIR shows it or THR is written
  bool fifo_on_ = false;
  bool irq_level_ = false;
};

// Inline: every port access of a driver comes here, thousands for a screen of output.

// Only a read that clears something looks at the interrupt output again: the output follows
// the chip's state, and a read that changes nothing leaves it as it was.
inline uint8_t Uart8250::read(int offset) {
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

inline void Uart8250::write(int offset, uint8_t value) {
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

}  // namespace pc
