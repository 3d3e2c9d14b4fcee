// The door's own interrupt-driven driver for 8250-family UARTs on COM1 to COM4: the port
// table, a receive and a send ring per open port, and the one handler shared by every port.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace dl {

constexpr int kUartPorts = 4;

// Where each port's UART sits; written by the port layer before any open.
struct UartPortEntry {
  uint16_t base = 0;  // I/O address of the first register
  uint8_t irq = 0;    // interrupt line 0-15
};

// Port status flags.
namespace port_flag {
constexpr uint8_t kReceiveEmpty = 0x01;
constexpr uint8_t kReceiveFull = 0x02;
constexpr uint8_t kSendEmpty = 0x04;
constexpr uint8_t kSendFull = 0x08;
constexpr uint8_t kAtLoad = kReceiveEmpty | kSendEmpty;
}  // namespace port_flag

// One ring: head is the last byte stored, tail the last byte taken; the flags tell a full ring
// from an empty one, since head equals tail in both.
struct UartRing {
  std::vector<uint8_t> bytes;
  uint16_t size = 0;
  uint16_t head = 0;
  uint16_t tail = 0;
};

struct UartPort {
  bool open = false;
  UartRing receive;
  UartRing send;
  uint8_t flags = port_flag::kAtLoad;
};

std::array<UartPortEntry, kUartPorts>& UartPortTable();
// The state of port 1-4, for the port layer's tests and for traces.
const UartPort& UartPortState(int port);
// Back to the state at load: every port closed, the table zero, no vector saved (a part of
// ResetCommStateForTests).
void UartResetForTests();

bool UartOpen(int port, uint16_t receive_size, uint16_t send_size);
void UartSetLine(int port, int32_t bps, int data_bits, char parity, int stop_bits);
void UartClose(int port);
void UartCloseAll();
uint8_t UartRead(int port);
void UartWrite(int port, uint8_t byte);
// which: 'I' receive ring, 'O' send ring, 'B' both (either case).
void UartFlush(int port, char which);
bool UartHasInput(int port);
void UartDrain(int port);
bool UartCtsLow(int port);
bool UartTransmitterBusy(int port);
bool UartCarrier(int port);
// The hardware interrupt handler hooked on every line the driver uses.
void UartInterrupt();

}  // namespace dl
