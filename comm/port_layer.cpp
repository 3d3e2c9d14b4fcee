#include "comm/port_layer.h"

#include "comm/fossil.h"
#include "comm/uart_driver.h"
#include "platform/halt.h"

namespace dl {

namespace {

PortSettings*& SettingsPointer() {
  static PortSettings own;
  static PortSettings* in_use = &own;
  return in_use;
}

PortSettings& Settings() {
  return *SettingsPointer();
}

bool UsingFossil() {
  return PortLayer().driver == PortDriver::kFossil;
}
}  // namespace

void UsePortSettings(PortSettings& settings) {
  SettingsPointer() = &settings;
}

PortLayerState& PortLayer() {
  static PortLayerState state;
  return state;
}

void ResetPortLayerForTests() {
  PortLayer() = PortLayerState{};
  FossilPortIndex() = 0;
}

void SelectFossil() {
  PortLayer().driver = PortDriver::kFossil;
}

void SelectInternal() {
  PortLayer().driver = PortDriver::kInternal;
}

bool OpenPort(uint8_t port) {
  PortLayerState& layer = PortLayer();
  layer.current_port = port;
  if (UsingFossil()) {
    if (Settings().FossilPreset) {
      // The BBS left the FOSSIL set up for this port: nothing is said to it.
      FossilPortIndex() = static_cast<uint16_t>(port - 1);
      layer.open_result = true;
    } else {
      FossilDeinit();  // the port of the previous open, COM1 before the first
      FossilPortIndex() = static_cast<uint16_t>(port - 1);
      layer.open_result = FossilInit();
    }
  } else {
    UartCloseAll();
    layer.open_result = UartOpen(port, layer.receive_size, layer.send_size);
  }
  return layer.open_result;
}

void SetPortSpeed(int32_t bps) {
  if (UsingFossil()) {
    if (!Settings().FossilPreset) FossilSetSpeed(bps);
  } else {
    UartSetLine(PortLayer().current_port, bps, 8, 'N', 1);
  }
}

void SendByte(uint8_t byte) {
  if (UsingFossil()) {
    FossilSend(byte);
    return;
  }
  const int port = PortLayer().current_port;
  // Each byte waits for clear-to-send and an empty holding register; a caller who hangs up
  // meanwhile ends the session.
  while (UartCtsLow(port) || UartTransmitterBusy(port)) {
    if (!CarrierPresent()) pc::Halt(0);
  }
  UartWrite(port, byte);
}

uint8_t ReceiveByte() {
  if (UsingFossil()) {
    uint8_t byte = 0;
    FossilReceive(byte);
    return byte;
  }
  return UartRead(PortLayer().current_port);
}

bool CarrierPresent() {
  if (UsingFossil()) return (FossilStatus() & kFossilCarrier) != 0;
  return UartCarrier(PortLayer().current_port);
}

bool ByteWaiting() {
  if (UsingFossil()) return (FossilStatus() & kFossilByteWaiting) != 0;
  return UartHasInput(PortLayer().current_port);
}

void DrainOutput() {
  if (UsingFossil()) {
    FossilDrain();
  } else {
    UartDrain(PortLayer().current_port);
  }
}

void ClosePort(uint8_t port) {
  if (UsingFossil()) {
    FossilDeinit();
  } else {
    UartClose(port);
  }
}

void GetDefaultPorts() {
  PortSettings& settings = Settings();
  for (size_t i = 0; i < kDefaultPortTable.size(); ++i) {
    settings.PortBase[i] = kDefaultPortTable[i].base;
    settings.PortIrq[i] = kDefaultPortTable[i].irq;
  }
}

void SetDriverPorts() {
  const PortSettings& settings = Settings();
  for (size_t i = 0; i < UartPortTable().size(); ++i) {
    UartPortTable()[i] = UartPortEntry{settings.PortBase[i], settings.PortIrq[i]};
  }
}

void SendRemote(std::string_view text) {
  if (Settings().Local) return;
  for (char c : text) SendByte(static_cast<uint8_t>(c));
}

bool RemoteKey(uint8_t& key) {
  if (!ByteWaiting()) return false;
  key = ReceiveByte();
  return true;
}

void ShutdownPort() {
  PortSettings& settings = Settings();
  if (settings.PortOpened) DrainOutput();
  if (!settings.FossilPreset) ClosePort(settings.ComPort);
  settings.PortOpened = false;
}

}  // namespace dl
