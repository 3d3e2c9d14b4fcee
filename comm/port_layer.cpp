/*
 * Passes each door-level port operation to the SerialDriver picked by SelectFossil or
 * SelectInternal, naming the COM number that the last OpenPort stored. The settings are the record
 * handed over by UsePortSettings when there is one; otherwise they are the layer's own copy, so
 * calls made before the hand-over write to that copy. All of this state sits in one function-local
 * static, which ResetPortLayerForTests replaces whole, and that also drops the handed-over
 * pointer.
 */
#include "comm/port_layer.h"

#include "comm/uart_driver.h"

namespace dl {

namespace {

PortSettings& Settings() {
  PortLayerState& layer = PortLayer();
  return layer.handed_over != nullptr ? *layer.handed_over : layer.own_settings;
}

SerialDriver& Driver() {
  return *PortLayer().driver;
}

uint8_t CurrentPort() {
  return PortLayer().current_port;
}

}  // namespace

void UsePortSettings(PortSettings& settings) {
  PortLayer().handed_over = &settings;
}

const PortSettings& PortLayerSettings() {
  return Settings();
}

PortLayerState& PortLayer() {
  static PortLayerState state;
  return state;
}

void ResetPortLayerForTests() {
  PortLayer() = PortLayerState{};
}

void SelectFossil() {
  PortLayer().driver = &FossilSerialDriver();
}

void SelectInternal() {
  PortLayer().driver = &UartSerialDriver();
}

bool OpenPort(uint8_t port) {
  PortLayerState& layer = PortLayer();
  // The port is stored before the open, so later calls go to it even when the open fails.
  layer.current_port = port;
  layer.open_result = Driver().Open(port);
  return layer.open_result;
}

void SetPortSpeed(int32_t bps) {
  Driver().SetSpeed(CurrentPort(), bps);
}

void SendByte(uint8_t byte) {
  Driver().Send(CurrentPort(), byte);
}

uint8_t ReceiveByte() {
  return Driver().Receive(CurrentPort());
}

bool CarrierPresent() {
  return Driver().Carrier(CurrentPort());
}

bool ByteWaiting() {
  return Driver().ByteWaiting(CurrentPort());
}

void DrainOutput() {
  Driver().Drain(CurrentPort());
}

void ClosePort(uint8_t port) {
  Driver().Close(port);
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
  // Drains only a port marked opened; a FOSSIL the BBS preset is left open and is not
  // deinitialised.
  if (settings.PortOpened) DrainOutput();
  if (!settings.FossilPreset) ClosePort(settings.ComPort);
  settings.PortOpened = false;
}

}  // namespace dl
