// The port layer: the one session port, reached through a FOSSIL driver or the internal UART
// driver, and the door-level operations that output, input and the exit procedure use.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "comm/port_settings.h"
#include "comm/serial_driver.h"

namespace dl {

// The settings the layer works with. The door hands over its session record, whose port
// fields these are, when the session starts; until then the layer has settings of its own, as
// at load.
void UsePortSettings(PortSettings& settings);
const PortSettings& PortLayerSettings();

// The layer's module-wide state, as it is when the program loads.
struct PortLayerState {
  SerialDriver* driver = &UartSerialDriver();  // chosen at session start
  uint8_t current_port = 1;                    // COM number given to the last OpenPort
  uint16_t receive_size = 2048;                // internal driver's rings
  uint16_t send_size = 2048;
  bool open_result = false;             // result of the last OpenPort
  PortSettings own_settings;            // in use until settings are handed over
  PortSettings* handed_over = nullptr;  // the settings handed over, if any
};
PortLayerState& PortLayer();
// Back to the state at load, the settings handed over taken back (a part of
// ResetCommStateForTests).
void ResetPortLayerForTests();

struct DefaultPort {
  uint16_t base = 0;
  uint8_t irq = 0;
};
constexpr std::array<DefaultPort, 4> kDefaultPortTable{
    {{0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}}};

// The driver of the session's port, chosen once at start-up.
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

// PortBase and PortIrq of the settings get the default table.
void GetDefaultPorts();
// The internal driver takes PortBase and PortIrq of the settings.
void SetDriverPorts();

// Sends each character of the text to the caller, in order; nothing when the session is local.
void SendRemote(std::string_view text);
// Takes one byte from the caller when one is waiting.
bool RemoteKey(uint8_t& key);
// Drains and releases the session port without lowering DTR.
void ShutdownPort();

}  // namespace dl
