#include "comm/uart_driver.h"

#include <cctype>
#include <cmath>

#include "platform/serial_board.h"
#include "platform/uart8250.h"

namespace dl {

namespace {

constexpr uint8_t kCascadeBit = 1u << pc::kCascadeLine;
// What the driver listens for: received data, line status and modem status; the transmit
// interrupt is switched on only while bytes wait to be sent.
constexpr uint8_t kOpenIer = pc::ier::kReceivedData | pc::ier::kLineStatus | pc::ier::kModemStatus;
constexpr uint8_t kOpenMcr = pc::mcr::kDtr | pc::mcr::kRts | pc::mcr::kOut2;

struct DriverState {
  std::array<UartPortEntry, kUartPorts> table{};
  std::array<UartPort, kUartPorts> ports{};
  std::array<pc::InterruptHandler, 16> saved_vectors{};
  std::array<bool, 16> hooked{};
  uint8_t saved_ier = 0;
  bool high_irq = false;
  bool slave_ack = false;
};

// Constant-initialised: every register access of the driver reaches it, without a guard.
constinit DriverState driver_state;

DriverState& State() {
  return driver_state;
}

bool Valid(int port) {
  return port >= 1 && port <= kUartPorts;
}
UartPort& Port(int port) {
  return State().ports[port - 1];
}
uint16_t Base(int port) {
  return State().table[port - 1].base;
}
uint8_t Irq(int port) {
  return State().table[port - 1].irq;
}
uint8_t VectorOf(uint8_t irq) {
  return static_cast<uint8_t>(irq >= pc::kPicLines ? pc::kSlaveVectorBase + (irq - pc::kPicLines)
                                                   : pc::kMasterVectorBase + irq);
}

uint8_t In(int port, int reg) {
  return pc::inb(static_cast<uint16_t>(Base(port) + reg));
}
void Out(int port, int reg, uint8_t value) {
  pc::outb(static_cast<uint16_t>(Base(port) + reg), value);
}

// Reading the status registers, the data register and IIR clears whatever the chip holds.
void ClearPending(int port) {
  In(port, pc::uart_reg::kModemStatus);
  In(port, pc::uart_reg::kLineStatus);
  In(port, pc::uart_reg::kData);
  In(port, pc::uart_reg::kIntIdent);
}

// The LCR parity bits of a parity letter: N and anything unknown is none.
uint8_t ParityBits(char parity) {
  switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'E':
      return pc::lcr::kEvenParityBits;
    case 'O':
      return pc::lcr::kOddParityBits;
    case 'M':
      return pc::lcr::kMarkParityBits;
    case 'S':
      return pc::lcr::kSpaceParityBits;
    default:
      return pc::lcr::kNoParity;
  }
}

uint16_t Advance(uint16_t index, uint16_t size) {
  return static_cast<uint16_t>(index + 1 >= size ? 0 : index + 1);
}

// Clearing and setting ETBEI again makes the chip raise a transmit interrupt when THR is empty.
void RearmTransmit(int port) {
  const uint8_t ier = In(port, pc::uart_reg::kIntEnable);
  Out(port, pc::uart_reg::kIntEnable, static_cast<uint8_t>(ier & ~pc::ier::kTransmitEmpty));
  Out(port, pc::uart_reg::kIntEnable, ier);
}

// Transmit interrupt on while bytes wait, off when the send ring is empty.
void MatchTransmitToRing(int port) {
  In(port, pc::uart_reg::kModemStatus);
  const uint8_t ier = In(port, pc::uart_reg::kIntEnable);
  const bool idle = (Port(port).flags & port_flag::kSendEmpty) != 0;
  Out(port, pc::uart_reg::kIntEnable,
      static_cast<uint8_t>(idle ? ier & ~pc::ier::kTransmitEmpty : ier | pc::ier::kTransmitEmpty));
}

void ServeReceive(int port) {
  UartPort& p = Port(port);
  const uint8_t byte = In(port, pc::uart_reg::kData);
  p.flags &= static_cast<uint8_t>(~port_flag::kReceiveEmpty);
  if (!(p.flags & port_flag::kReceiveFull)) {
    // A full ring keeps its older bytes; this one is lost.
    p.receive.head = Advance(p.receive.head, p.receive.size);
    p.receive.bytes[p.receive.head] = byte;
    if (p.receive.head == p.receive.tail) p.flags |= port_flag::kReceiveFull;
  }
  RearmTransmit(port);
}

void ServeTransmit(int port) {
  UartPort& p = Port(port);
  if (!(p.flags & port_flag::kSendEmpty)) {
    p.send.tail = Advance(p.send.tail, p.send.size);
    Out(port, pc::uart_reg::kData, p.send.bytes[p.send.tail]);
    if (p.send.tail == p.send.head) p.flags |= port_flag::kSendEmpty;
  }
  p.flags &= static_cast<uint8_t>(~port_flag::kSendFull);
  MatchTransmitToRing(port);
}

// Serves one event of the port; false when the port has nothing pending.
bool ServeOne(int port) {
  const uint8_t iir = In(port, pc::uart_reg::kIntIdent);
  if (iir & pc::iir::kNonePending) return false;
  // Only bits 1-3 name the source: a 16550 with its FIFO on also sets bits 6-7.
  switch (iir & pc::iir::kIdMask) {
    case pc::iir::kLineStatus:
      In(port, pc::uart_reg::kLineStatus);
      RearmTransmit(port);
      break;
    case pc::iir::kReceivedData:
    case pc::iir::kReceivedData | pc::iir::kCharacterTimeout:  // a byte waits all the same
      ServeReceive(port);
      break;
    case pc::iir::kTransmitEmpty:
      ServeTransmit(port);
      break;
    case pc::iir::kModemStatus:
      MatchTransmitToRing(port);
      break;
    default:
      break;
  }
  return true;
}

}  // namespace

std::array<UartPortEntry, kUartPorts>& UartPortTable() {
  return State().table;
}

const UartPort& UartPortState(int port) {
  return Port(port);
}

void UartResetForTests() {
  State() = DriverState{};
}

void UartInterrupt() {
  DriverState& s = State();
  // Every port on every hooked line is served until a whole scan finds them all idle; only
  // then are the controllers acknowledged, once.
  bool served = true;
  while (served) {
    served = false;
    for (int port = 1; port <= kUartPorts && !served; ++port) {
      if (s.ports[port - 1].open) served = ServeOne(port);
    }
  }
  pc::outb(pc::pic_port::kMasterCommand, pc::pic_cmd::kNonSpecificEoi);
  if (s.slave_ack) pc::outb(pc::pic_port::kSlaveCommand, pc::pic_cmd::kNonSpecificEoi);
}

bool UartOpen(int port, uint16_t receive_size, uint16_t send_size) {
  DriverState& s = State();
  if (!Valid(port) || Port(port).open) return false;
  // A port without an address or a line would have the driver write to nowhere and hook a
  // vector that is not the port's: refused, nothing touched.
  if (Base(port) == 0 || Irq(port) == 0 || Irq(port) > 15) return false;
  // A ring of no bytes has nowhere to store the first one.
  if (receive_size == 0 || send_size == 0) return false;
  s.high_irq = false;
  s.slave_ack = false;
  pc::cli();
  s.saved_ier = In(port, pc::uart_reg::kIntEnable);
  Out(port, pc::uart_reg::kIntEnable, kOpenIer);
  // A 16550 left with its FIFO on by an earlier program: off, so the chip behaves as an 8250.
  Out(port, pc::uart_reg::kIntIdent, pc::fcr::kOff);
  ClearPending(port);
  const uint8_t irq = Irq(port);
  const uint8_t vector = VectorOf(irq);
  // A line already hooked for another open port keeps the handler it had before us.
  if (!s.hooked[irq]) {
    s.saved_vectors[irq] = pc::getvect(vector);
    s.hooked[irq] = true;
  }
  pc::setvect(vector, UartInterrupt);
  if (irq >= pc::kPicLines) {
    s.high_irq = true;
    s.slave_ack = true;
    pc::outb(pc::pic_port::kMasterMask,
             static_cast<uint8_t>(pc::inb(pc::pic_port::kMasterMask) & ~kCascadeBit));
    pc::outb(pc::pic_port::kSlaveMask, static_cast<uint8_t>(pc::inb(pc::pic_port::kSlaveMask) &
                                                            ~(1u << (irq - pc::kPicLines))));
  } else {
    pc::outb(pc::pic_port::kMasterMask,
             static_cast<uint8_t>(pc::inb(pc::pic_port::kMasterMask) & ~(1u << irq)));
  }
  Out(port, pc::uart_reg::kModemControl, kOpenMcr);
  UartPort& p = Port(port);
  p.receive = UartRing{std::vector<uint8_t>(receive_size), receive_size, 0, 0};
  p.send = UartRing{std::vector<uint8_t>(send_size), send_size, 0, 0};
  p.flags = port_flag::kAtLoad;
  p.open = true;
  pc::sti();
  return true;
}

void UartSetLine(int port, int32_t bps, int data_bits, char parity, int stop_bits) {
  if (!Valid(port) || !Port(port).open) return;
  pc::cli();
  // 300 bps at the slowest; the fastest is divisor 1.
  const int32_t speed = bps < 300 ? 300 : (bps > pc::kUartClockHz ? pc::kUartClockHz : bps);
  // Worked out in fiftieths of the speed, as the driver always has.
  const auto divisor =
      static_cast<uint16_t>(std::floor(pc::kUartClockHz / 50 / (speed / 50.0) + 0.5));
  uint8_t format = ParityBits(parity);
  if (stop_bits == 2) format |= pc::lcr::kTwoStopBits;
  format |= static_cast<uint8_t>(data_bits >= 5 && data_bits <= 8 ? data_bits - 5
                                                                  : pc::lcr::kEightDataBits);
  In(port, pc::uart_reg::kLineStatus);
  In(port, pc::uart_reg::kData);
  Out(port, pc::uart_reg::kLineControl, format);
  Out(port, pc::uart_reg::kLineControl, static_cast<uint8_t>(format | pc::lcr::kDivisorLatch));
  Out(port, pc::uart_reg::kData, static_cast<uint8_t>(divisor & 0xFF));
  Out(port, pc::uart_reg::kIntEnable, static_cast<uint8_t>(divisor >> 8));
  Out(port, pc::uart_reg::kLineControl, format);
  ClearPending(port);
  Out(port, pc::uart_reg::kModemControl, kOpenMcr);
  UartFlush(port, 'B');
  pc::outb(pc::pic_port::kMasterCommand, pc::pic_cmd::kNonSpecificEoi);
  if (State().high_irq) pc::outb(pc::pic_port::kSlaveCommand, pc::pic_cmd::kNonSpecificEoi);
  pc::sti();
}

void UartClose(int port) {
  DriverState& s = State();
  if (!Valid(port) || !Port(port).open) return;
  pc::cli();
  Out(port, pc::uart_reg::kIntEnable, s.saved_ier);
  Port(port).open = false;
  const uint8_t irq = Irq(port);
  bool shared = false;
  for (int other = 1; other <= kUartPorts; ++other) {
    if (Port(other).open && Irq(other) == irq) shared = true;
  }
  if (!shared && s.hooked[irq]) {
    pc::setvect(VectorOf(irq), s.saved_vectors[irq]);
    s.hooked[irq] = false;
  }
  ClearPending(port);
  // MCR stays as it is: DTR on keeps the caller connected after the door ends.
  Port(port).receive = UartRing{};
  Port(port).send = UartRing{};
  pc::sti();
}

void UartCloseAll() {
  for (int port = 1; port <= kUartPorts; ++port) {
    if (Port(port).open) UartClose(port);
  }
}

uint8_t UartRead(int port) {
  // A port that is not open has no ring: nothing to take (a port number from the host
  // session file may be anything).
  if (!Valid(port) || !Port(port).open) return 0;
  UartPort& p = Port(port);
  pc::cli();
  if (p.flags & port_flag::kReceiveEmpty) {
    pc::sti();
    return 0;
  }
  p.receive.tail = Advance(p.receive.tail, p.receive.size);
  const uint8_t byte = p.receive.bytes[p.receive.tail];
  p.flags &= static_cast<uint8_t>(~port_flag::kReceiveFull);
  if (p.receive.tail == p.receive.head) p.flags |= port_flag::kReceiveEmpty;
  pc::sti();
  return byte;
}

void UartWrite(int port, uint8_t byte) {
  if (!Valid(port) || !Port(port).open) return;  // no ring to queue in: the byte is lost
  UartPort& p = Port(port);
  while (p.flags & port_flag::kSendFull) pc::WaitForInterrupt();
  pc::cli();
  p.send.head = Advance(p.send.head, p.send.size);
  p.send.bytes[p.send.head] = byte;
  if (p.send.head == p.send.tail) p.flags |= port_flag::kSendFull;
  p.flags &= static_cast<uint8_t>(~port_flag::kSendEmpty);
  Out(port, pc::uart_reg::kIntEnable,
      static_cast<uint8_t>(In(port, pc::uart_reg::kIntEnable) | pc::ier::kTransmitEmpty));
  pc::sti();
}

void UartFlush(int port, char which) {
  if (!Valid(port) || !Port(port).open) return;
  UartPort& p = Port(port);
  const int upper = std::toupper(static_cast<unsigned char>(which));
  pc::cli();
  if (upper == 'I' || upper == 'B') {
    p.receive.head = 0;
    p.receive.tail = 0;
    p.flags = static_cast<uint8_t>((p.flags & ~port_flag::kReceiveFull) | port_flag::kReceiveEmpty);
    ClearPending(port);
  }
  if (upper == 'O' || upper == 'B') {
    p.send.head = 0;
    p.send.tail = 0;
    p.flags = static_cast<uint8_t>((p.flags & ~port_flag::kSendFull) | port_flag::kSendEmpty);
    In(port, pc::uart_reg::kIntIdent);
    In(port, pc::uart_reg::kModemStatus);
    In(port, pc::uart_reg::kLineStatus);
  }
  pc::sti();
}

bool UartHasInput(int port) {
  if (!Valid(port) || !Port(port).open) return false;
  return (Port(port).flags & port_flag::kReceiveEmpty) == 0;
}

void UartDrain(int port) {
  if (!Valid(port) || !Port(port).open) return;
  for (;;) {
    const bool empty = (Port(port).flags & port_flag::kSendEmpty) != 0;
    const bool sending = (In(port, pc::uart_reg::kIntEnable) & pc::ier::kTransmitEmpty) != 0;
    if (empty && !sending) return;
    pc::WaitForInterrupt();
  }
}

bool UartCtsLow(int port) {
  if (!Valid(port)) return false;
  return (In(port, pc::uart_reg::kModemStatus) & pc::msr::kCts) == 0;
}

bool UartTransmitterBusy(int port) {
  if (!Valid(port)) return false;
  return (In(port, pc::uart_reg::kLineStatus) & pc::lsr::kTransmitEmpty) == 0;
}

bool UartCarrier(int port) {
  if (!Valid(port)) return false;
  return (In(port, pc::uart_reg::kModemStatus) & pc::msr::kDcd) != 0;
}

}  // namespace dl
