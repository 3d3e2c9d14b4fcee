// Placeholder until the drivers land: a port that sends nothing and never receives.
#include "comm/port_layer.h"

#include "door/session_info.h"

namespace dl {

namespace {
RemoteLineForTests* test_line = nullptr;
}  // namespace

void SetRemoteLineForTests(RemoteLineForTests* line) { test_line = line; }

void SelectFossil() {}
void SelectInternal() {}
bool OpenPort(uint8_t) { return false; }
void SetPortSpeed(int32_t) {}
void SendByte(uint8_t) {}
uint8_t ReceiveByte() { return 0; }
bool CarrierPresent() { return test_line != nullptr ? test_line->Carrier() : true; }
bool ByteWaiting() { return test_line != nullptr ? test_line->ByteWaiting() : false; }
void DrainOutput() {}
void ClosePort(uint8_t) {}
void GetDefaultPorts() {}
void SetDriverPorts() {}

void SendRemote(std::string_view text) {
  if (Session().Local) return;
  for (char c : text) {
    if (test_line != nullptr) {
      test_line->Sent(static_cast<uint8_t>(c));
    } else {
      SendByte(static_cast<uint8_t>(c));
    }
  }
}

bool RemoteKey(uint8_t& key) {
  if (!ByteWaiting()) return false;
  key = test_line != nullptr ? test_line->TakeByte() : ReceiveByte();
  return true;
}

void ShutdownPort() { Session().PortOpened = false; }

}  // namespace dl
