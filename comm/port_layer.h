// The port layer: the one session port, reached through a FOSSIL driver or the internal UART
// driver, and the door-level operations that output, input and the exit procedure use.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

void SelectFossil();
void SelectInternal();
bool OpenPort(uint8_t port);
void SetPortSpeed(int32_t bps);
void SendByte(uint8_t byte);
uint8_t ReceiveByte();
bool CarrierPresent();
bool ByteWaiting();
void DrainOutput();
void ClosePort(uint8_t port);

void GetDefaultPorts();
void SetDriverPorts();

// Sends each character of the text to the caller, in order; nothing when the session is local.
void SendRemote(std::string_view text);
// Takes one byte from the caller when one is waiting.
bool RemoteKey(uint8_t& key);
// Drains and releases the session port without lowering DTR.
void ShutdownPort();

// Test seam: a stand-in for the caller's line. While one is installed, SendRemote hands it every
// byte and RemoteKey, ByteWaiting and CarrierPresent ask it instead of the driver.
class RemoteLineForTests {
 public:
  virtual ~RemoteLineForTests() = default;
  virtual void Sent(uint8_t byte) = 0;
  virtual bool ByteWaiting() = 0;
  virtual uint8_t TakeByte() = 0;
  virtual bool Carrier() = 0;
};
void SetRemoteLineForTests(RemoteLineForTests* line);

}  // namespace dl
