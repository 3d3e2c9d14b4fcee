// The driver behind the port layer: a FOSSIL driver reached through INT 14h, or the door's own
// interrupt driver for the 8250 UART. The session picks one at start-up; the layer then calls it
// for every port operation.
#pragma once

#include <cstdint>

namespace dl {

class SerialDriver {
 public:
  virtual ~SerialDriver() = default;
  // Opens the port (COM number), letting go of the one opened before.
  virtual bool Open(uint8_t port) = 0;
  virtual void SetSpeed(uint8_t port, int32_t bps) = 0;
  // Sends one byte; waits while the port cannot take it.
  virtual void Send(uint8_t port, uint8_t byte) = 0;
  // The next byte received, or 0 when none waits.
  virtual uint8_t Receive(uint8_t port) = 0;
  virtual bool Carrier(uint8_t port) = 0;
  virtual bool ByteWaiting(uint8_t port) = 0;
  // Waits until every byte sent has left.
  virtual void Drain(uint8_t port) = 0;
  virtual void Close(uint8_t port) = 0;
};

// The two drivers; neither holds state of its own beyond its module's.
SerialDriver& FossilSerialDriver();
SerialDriver& UartSerialDriver();

}  // namespace dl
