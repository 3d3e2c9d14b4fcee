#include "comm/fossil.h"
#include "comm/port_layer.h"
#include "comm/serial_driver.h"
#include "comm/uart_driver.h"
#include "platform/halt.h"

namespace dl {

namespace {

// The FOSSIL works on the port of its last init; the COM number only picks that port.
class FossilDriver final : public SerialDriver {
 public:
  bool Open(uint8_t port) override {
    if (PortLayerSettings().FossilPreset) {
      // The BBS left the FOSSIL set up for this port: nothing is said to it.
      FossilPortIndex() = static_cast<uint16_t>(port - 1);
      return true;
    }
    FossilDeinit();  // the port of the previous open, COM1 before the first
    FossilPortIndex() = static_cast<uint16_t>(port - 1);
    return FossilInit();
  }
  void SetSpeed(uint8_t, int32_t bps) override {
    if (!PortLayerSettings().FossilPreset) FossilSetSpeed(bps);
  }
  void Send(uint8_t, uint8_t byte) override { FossilSend(byte); }
  uint8_t Receive(uint8_t) override {
    uint8_t byte = 0;
    FossilReceive(byte);
    return byte;
  }
  bool Carrier(uint8_t) override { return (FossilStatus() & kFossilCarrier) != 0; }
  bool ByteWaiting(uint8_t) override { return (FossilStatus() & kFossilByteWaiting) != 0; }
  void Drain(uint8_t) override { FossilDrain(); }
  void Close(uint8_t) override { FossilDeinit(); }
};

class UartDriver final : public SerialDriver {
 public:
  bool Open(uint8_t port) override {
    UartCloseAll();
    return UartOpen(port, PortLayer().receive_size, PortLayer().send_size);
  }
  void SetSpeed(uint8_t port, int32_t bps) override { UartSetLine(port, bps, 8, 'N', 1); }
  void Send(uint8_t port, uint8_t byte) override {
    // Each byte waits for clear-to-send and an empty holding register; a caller who hangs up
    // meanwhile ends the session.
    while (UartCtsLow(port) || UartTransmitterBusy(port)) {
      if (!CarrierPresent()) pc::Halt(0);
    }
    UartWrite(port, byte);
  }
  uint8_t Receive(uint8_t port) override { return UartRead(port); }
  bool Carrier(uint8_t port) override { return UartCarrier(port); }
  bool ByteWaiting(uint8_t port) override { return UartHasInput(port); }
  void Drain(uint8_t port) override { UartDrain(port); }
  void Close(uint8_t port) override { UartClose(port); }
};

}  // namespace

SerialDriver& FossilSerialDriver() {
  static FossilDriver driver;
  return driver;
}

SerialDriver& UartSerialDriver() {
  static UartDriver driver;
  return driver;
}

}  // namespace dl
