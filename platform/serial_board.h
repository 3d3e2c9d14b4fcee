// The PC's serial hardware: four 8250 UARTs at the COM port addresses, the master and slave
// 8259 interrupt controllers, the interrupt vector table and the processor's interrupt flag.
// Interrupts reach their handler only at defined points: when the flag is set again, at port
// access and at the idle call; never from another thread.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/pic8259.h"
#include "platform/serial_lines.h"
#include "platform/uart8250.h"

namespace pc {

using InterruptHandler = void (*)();

// Port addresses of the interrupt controllers.
namespace pic_port {
constexpr uint16_t kMasterCommand = 0x20;
constexpr uint16_t kMasterMask = 0x21;
constexpr uint16_t kSlaveCommand = 0xA0;
constexpr uint16_t kSlaveMask = 0xA1;
}  // namespace pic_port

// Where the BIOS puts the controllers: their vector bases and the master's mask at start.
constexpr uint8_t kMasterVectorBase = 0x08;  // IRQ 0-7: INT 08h-0Fh
constexpr uint8_t kSlaveVectorBase = 0x70;   // IRQ 8-15: INT 70h-77h
constexpr uint8_t kBiosMasterMask = 0xB8;    // timer, keyboard, cascade and floppy on
constexpr uint8_t kBiosSlaveMask = 0xFF;

// The cards as they are jumpered: base address and IRQ line of COM1 to COM4.
struct ComCard {
  uint16_t base = 0;
  uint8_t irq = 0;
};
constexpr std::array<ComCard, kComPorts> kStandardComCards{
    {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

constexpr int kCascadeLine = 2;  // the slave's output enters the master here

class SerialBoard {
 public:
  // The clock times the bytes a line hands over at the programmed speed.
  SerialBoard(SerialLines& lines, Clock& clock,
              const std::array<ComCard, kComPorts>& cards = kStandardComCards);
  SerialBoard(const SerialBoard&) = delete;
  SerialBoard& operator=(const SerialBoard&) = delete;

  uint8_t inb(uint16_t port);
  void outb(uint16_t port, uint8_t value);

  void cli() { interrupts_on_ = false; }
  void sti() {
    interrupts_on_ = true;
    Deliver();
  }
  bool interrupts_on() const { return interrupts_on_; }

  InterruptHandler getvect(uint8_t vector) const { return vectors_[vector]; }
  void setvect(uint8_t vector, InterruptHandler handler) { vectors_[vector] = handler; }

  // The idle call: brings line input into the UARTs, at no more than the speed the divisor
  // sets (but at least one byte per call), and delivers what is pending.
  void Poll();
  // A screen of output is thousands of port accesses: the lines (and the clock that times
  // them) are looked at on every idle call, but only on every so many accesses between.
  static constexpr uint32_t kAccessesPerLook = 256;
  // Sends what the lines have gathered of the program's output (done whenever it waits).
  void FlushLines();
  bool OutputWaiting() const { return lines_.OutputWaiting(); }
  bool OutputWakeFds(std::vector<int>& fds) const { return lines_.OutputWakeFds(fds); }
  bool InputHeld(int fd) const { return lines_.InputHeld(fd); }
  // A wait loop's pass: delivers what is pending, and when nothing was, notes an idle poll.
  void WaitForInterrupt();

  Uart8250& uart(int port) { return uarts_[port - 1]; }
  Pic8259& master() { return master_; }
  Pic8259& slave() { return slave_; }
  uint64_t interrupts_delivered() const { return delivered_; }

 private:
  int UartAt(uint16_t port) const {
    return port < kIsaPorts ? uart_at_[port] : UartAtHighPort(port);
  }
  int UartAtHighPort(uint16_t port) const;
  // The UART's interrupt output (OUT2 gated) changed: its card's request line follows.
  void SetUartRequest(int i, bool level);
  void UpdateCascade();
  int AcknowledgeNext();
  // Asked after every port access: the common answer, nothing to deliver, costs no call.
  void Deliver() {
    if (interrupts_on_ && !delivering_ && !master_.quiet()) DeliverPending();
  }
  void DeliverPending();
  void PumpLine(int port, uint64_t now_ms, bool at_idle);
  // Looks at the lines; between idle calls, once a millisecond at most.
  void PumpIfDue(bool at_idle = false);
  void TouchUart(int i);
  // The rare work before a UART access: the first touch, the look at the lines now and then.
  void BeforeUartAccess(int i);
  void ApplyLineSpeed(int i, uint16_t divisor);

  SerialLines& lines_;
  Clock& clock_;
  std::array<ComCard, kComPorts> cards_;
  // The UART (0-3) each port of the ISA bus's address space reaches, or -1.
  static constexpr uint16_t kIsaPorts = 0x400;
  std::array<int8_t, kIsaPorts> uart_at_{};
  std::array<Uart8250, kComPorts> uarts_;
  std::array<bool, kComPorts> in_use_{};     // the program has touched this UART
  std::array<uint8_t, 256> uarts_asking_{};  // per request line, a bit for each UART on it
  Pic8259 master_{kMasterVectorBase, kBiosMasterMask};
  Pic8259 slave_{kSlaveVectorBase, kBiosSlaveMask};
  std::array<InterruptHandler, 256> vectors_{};
  bool interrupts_on_ = true;
  bool delivering_ = false;
  uint64_t delivered_ = 0;
  uint64_t last_pump_ms_ = ~uint64_t{0};
  uint32_t accesses_since_look_ = 0;  // port accesses since the lines were last looked at
  // Bytes each line may still hand to its UART: they arrive at the programmed line speed.
  std::array<double, kComPorts> receive_credit_{};
  std::array<uint64_t, kComPorts> credit_ms_{};
  // The line had nothing more at the last look: what comes next may have come at any moment.
  std::array<bool, kComPorts> line_quiet_{};
  std::array<uint16_t, kComPorts> line_divisor_{};  // the divisor the line was last told
};

// The processor's view, through the installed machine. Without a serial board, ports read
// FFh (nothing on the bus) and writes go nowhere. Inline, with the board's access path below: a
// driver sends a byte with about eleven port accesses.
inline uint8_t inb(uint16_t port) {
  SerialBoard* board = TheMachine().serial;
  return board != nullptr ? board->inb(port) : 0xFF;
}

inline void outb(uint16_t port, uint8_t value) {
  if (SerialBoard* board = TheMachine().serial) board->outb(port, value);
}

inline void cli() {
  if (SerialBoard* board = TheMachine().serial) board->cli();
}

inline void sti() {
  if (SerialBoard* board = TheMachine().serial) board->sti();
}

// pushf/cli ... popf: the flag as it was, to be put back by RestoreInterrupts.
bool SaveInterrupts();
void RestoreInterrupts(bool were_on);
InterruptHandler getvect(uint8_t vector);
void setvect(uint8_t vector, InterruptHandler handler);
void WaitForInterrupt();

// The UARTs first: a driver's port accesses are nearly all theirs.
[[gnu::always_inline]] inline uint8_t SerialBoard::inb(uint16_t port) {
  uint8_t value = 0xFF;
  if (const int i = UartAt(port); i >= 0) {
    if (++accesses_since_look_ >= kAccessesPerLook || !in_use_[i]) BeforeUartAccess(i);
    const int offset = port - cards_[i].base;
    value = uarts_[i].read(offset);
    // Status reads are how a program polls its line.
    if (offset == uart_reg::kLineStatus || offset == uart_reg::kModemStatus) NotePoll();
  } else if (port == pic_port::kMasterCommand || port == pic_port::kMasterMask) {
    value = master_.read(port & 1);
  } else if (port == pic_port::kSlaveCommand || port == pic_port::kSlaveMask) {
    value = slave_.read(port & 1);
  }
  Deliver();
  return value;
}

[[gnu::always_inline]] inline void SerialBoard::outb(uint16_t port, uint8_t value) {
  if (const int i = UartAt(port); i >= 0) {
    if (!in_use_[i]) TouchUart(i);
    const int offset = port - cards_[i].base;
    uarts_[i].write(offset, value);
  } else if (port == pic_port::kMasterCommand || port == pic_port::kMasterMask) {
    master_.write(port & 1, value);
  } else if (port == pic_port::kSlaveCommand || port == pic_port::kSlaveMask) {
    slave_.write(port & 1, value);
    UpdateCascade();
  }
  Deliver();
}

}  // namespace pc
