#include "platform/serial_board.h"

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace pc {

namespace {
// Bytes moved from a line in one pass; the rest waits for the next poll.
constexpr int kPumpBudget = 4096;
// Time since the last look at a line is credited for at most this long: bytes found after a
// long pause may have arrived just now, and the line never hands over more than it could have.
constexpr double kLineBurstMs = 20.0;
}  // namespace

SerialBoard::SerialBoard(SerialLines& lines, Clock& clock,
                         const std::array<ComCard, kComPorts>& cards)
    : lines_(lines), clock_(clock), cards_(cards) {
  // The controllers answer their own ports whatever a card's jumpers say.
  for (uint16_t port = 0; port < kIsaPorts; ++port) {
    const bool controller = port == pic_port::kMasterCommand || port == pic_port::kMasterMask ||
                            port == pic_port::kSlaveCommand || port == pic_port::kSlaveMask;
    uart_at_[port] = static_cast<int8_t>(controller ? -1 : UartAtHighPort(port));
  }
  for (int i = 0; i < kComPorts; ++i) {
    const int port = i + 1;
    uarts_[i].set_irq_callback([this, i](bool level) { SetUartRequest(i, level); });
    uarts_[i].set_transmit_callback([this, port](uint8_t byte) {
      // A byte on its way is work, not waiting: the status reads around it are no idle poll.
      NoteActivity();
      if (LineBackend* line = lines_.line(port)) line->WriteByte(byte);
    });
    uarts_[i].set_line_settings_callback(
        [this, i](uint16_t divisor, uint8_t) { ApplyLineSpeed(i, divisor); });
  }
}

int SerialBoard::UartAtHighPort(uint16_t port) const {
  for (int i = 0; i < kComPorts; ++i) {
    if (cards_[i].base != 0 && port >= cards_[i].base && port < cards_[i].base + 8) return i;
  }
  return -1;
}

void SerialBoard::SetUartRequest(int i, bool level) {
  // Cards sharing a line: the line is high while any of them asks.
  const uint8_t irq = cards_[i].irq;
  const auto bit = static_cast<uint8_t>(1u << i);
  uint8_t& asking = uarts_asking_[irq];
  asking = static_cast<uint8_t>(level ? asking | bit : asking & ~bit);
  if (irq < 8) {
    master_.set_line(irq, asking != 0);
  } else {
    slave_.set_line(irq - 8, asking != 0);
    UpdateCascade();
  }
}

void SerialBoard::UpdateCascade() {
  master_.set_line(kCascadeLine, slave_.pending() >= 0);
}

int SerialBoard::AcknowledgeNext() {
  const int line = master_.pending();
  if (line < 0) return -1;
  master_.acknowledge();
  if (line != kCascadeLine) return master_.vector_base() + line;
  int slave_line = slave_.acknowledge();
  UpdateCascade();
  if (slave_line < 0) slave_line = 7;  // a request withdrawn on the way: spurious IRQ 15
  return slave_.vector_base() + slave_line;
}

void SerialBoard::DeliverPending() {
  delivering_ = true;
  for (;;) {
    const int vector = AcknowledgeNext();
    if (vector < 0) break;
    ++delivered_;
    interrupts_on_ = false;  // the processor clears IF on the way in; IRET sets it again
    if (InterruptHandler handler = vectors_[vector]) {
      handler();
    } else {
      // Nobody hooked it: the BIOS's default handler just ends the interrupt.
      if (vector >= slave_.vector_base() && vector < slave_.vector_base() + 8) {
        slave_.write(0, pic_cmd::kNonSpecificEoi);
        UpdateCascade();
      }
      master_.write(0, pic_cmd::kNonSpecificEoi);
    }
    interrupts_on_ = true;
  }
  delivering_ = false;
}

void SerialBoard::PumpLine(int port, uint64_t now_ms, bool at_idle) {
  const int i = port - 1;
  Uart8250& uart = uarts_[i];
  LineBackend* line = lines_.open_line(port);
  if (line == nullptr) return;
  const bool carrier = line->Carrier();
  uart.set_dcd(carrier);
  uart.set_dsr(carrier);
  uart.set_cts(line->ClearToSend());
  Deliver();
  // Ten bits a byte at 115200 / divisor bits per second.
  const uint16_t divisor = uart.divisor() == 0 ? 1 : uart.divisor();
  const double bytes_per_ms = kUartClockHz / 10000.0 / divisor;
  double& credit = receive_credit_[i];
  credit += static_cast<double>(now_ms - credit_ms_[i]) * bytes_per_ms;
  credit_ms_[i] = now_ms;
  const double burst = bytes_per_ms * kLineBurstMs;
  if (credit > burst) credit = burst < kPumpBudget ? burst : kPumpBudget;
  // The first byte after a quiet spell may have come at any moment of it: an idle call takes it
  // at once. A line that keeps sending gets no more than its speed.
  if (at_idle && credit < 1 && line_quiet_[i]) credit = 1;
  // A byte waits in RBR until the program has taken the one before.
  while (credit >= 1 && !uart.receive_ready()) {
    uint8_t byte = 0;
    const LineRead got = line->Read(byte);
    if (got == LineRead::kControl) {
      // The line's own protocol: it costs the pass what a byte costs, but it is no activity of
      // the program's, so a flood of it leaves the waits, the watchdog and the signals as they are.
      credit -= 1;
      line_quiet_[i] = false;
      continue;
    }
    if (got != LineRead::kByte) {
      credit = 0;  // a quiet line saves up nothing for later
      line_quiet_[i] = true;
      break;
    }
    line_quiet_[i] = false;
    credit -= 1;
    NoteActivity();
    uart.receive(byte);
    Deliver();
  }
  // More waits than the chip can have received by now: it is looked at when the speed allows,
  // not at every wake its descriptor would give.
  const bool held = !line_quiet_[i];
  lines_.set_input_held(port, held);
  if (held && credit < 1) {
    const auto wait_ms = static_cast<uint64_t>((1 - credit) / bytes_per_ms) + 1;
    DueAt(now_ms + (wait_ms > kPacedLookMs ? wait_ms : kPacedLookMs));
  }
}

void SerialBoard::PumpIfDue(bool at_idle) {
  accesses_since_look_ = 0;
  const uint64_t now = clock_.MonotonicMs();
  if (now == last_pump_ms_ && !at_idle) return;
  last_pump_ms_ = now;
  for (int port = 1; port <= kComPorts; ++port) {
    if (in_use_[port - 1]) PumpLine(port, now, at_idle);
  }
}

void SerialBoard::BeforeUartAccess(int i) {
  if (!in_use_[i]) TouchUart(i);
  if (accesses_since_look_ >= kAccessesPerLook) PumpIfDue();
}

void SerialBoard::FlushLines() {
  lines_.FlushAll();
}

void SerialBoard::Poll() {
  PumpIfDue(true);
  Deliver();
}

void SerialBoard::TouchUart(int i) {
  in_use_[i] = true;
  line_quiet_[i] = true;
  lines_.line(i + 1);
  credit_ms_[i] = clock_.MonotonicMs();
  receive_credit_[i] = 0;
  last_pump_ms_ = ~uint64_t{0};
  accesses_since_look_ = kAccessesPerLook;
}

// The UART closed its divisor latch: a new speed takes effect on the line.
void SerialBoard::ApplyLineSpeed(int i, uint16_t divisor) {
  if (divisor == 0 || divisor == line_divisor_[i]) return;
  line_divisor_[i] = divisor;
  if (LineBackend* line = lines_.open_line(i + 1))
    line->SetSpeed(static_cast<uint32_t>(kUartClockHz / divisor));
}

void SerialBoard::WaitForInterrupt() {
  const uint64_t before = delivered_;
  Deliver();
  if (delivered_ != before) return;
  if (++accesses_since_look_ >= kAccessesPerLook) PumpIfDue();
  if (delivered_ == before) NotePoll();
}

bool SaveInterrupts() {
  SerialBoard* board = TheMachine().serial;
  return board == nullptr || board->interrupts_on();
}

void RestoreInterrupts(bool were_on) {
  if (were_on) {
    sti();
  } else {
    cli();
  }
}

InterruptHandler getvect(uint8_t vector) {
  SerialBoard* board = TheMachine().serial;
  return board != nullptr ? board->getvect(vector) : nullptr;
}

void setvect(uint8_t vector, InterruptHandler handler) {
  if (SerialBoard* board = TheMachine().serial) board->setvect(vector, handler);
}

void WaitForInterrupt() {
  if (SerialBoard* board = TheMachine().serial) {
    board->WaitForInterrupt();
  } else {
    NotePoll();
  }
}

}  // namespace pc
