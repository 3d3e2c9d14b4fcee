// A resident FOSSIL driver as the program reaches it through INT 14h: functions 00h-05h and
// 08h on the lines of COM1 to COM4 (DX 0-3). Whether one is "loaded" is the machine's choice.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/serial_lines.h"

namespace pc {

struct Registers {
  uint16_t ax = 0;
  uint16_t bx = 0;
  uint16_t cx = 0;
  uint16_t dx = 0;

  uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
  uint8_t al() const { return static_cast<uint8_t>(ax & 0xFF); }
};

namespace fossil_api {
constexpr uint8_t kSetSpeed = 0x00;
constexpr uint8_t kTransmit = 0x01;  // waits while the output buffer is full
constexpr uint8_t kReceive = 0x02;   // waits for a byte
constexpr uint8_t kStatus = 0x03;
constexpr uint8_t kInit = 0x04;
constexpr uint8_t kDeinit = 0x05;
constexpr uint8_t kFlushOutput = 0x08;   // returns when all output has gone
constexpr uint16_t kSignature = 0x1954;  // AX after a successful initialisation
// Status word: AH line status, AL modem status.
constexpr uint16_t kDataReady = 0x0100;      // AH bit 0
constexpr uint16_t kTransmitEmpty = 0x2000;  // AH bit 5: room in the output buffer
constexpr uint16_t kTransmitIdle = 0x4000;   // AH bit 6: output buffer empty
constexpr uint16_t kTimeout = 0x8000;        // AH bit 7: the port did not answer
constexpr uint16_t kAlwaysSet = 0x0008;      // AL bit 3
constexpr uint16_t kCarrier = 0x0080;        // AL bit 7: data carrier detect
}  // namespace fossil_api

class FossilService {
 public:
  // loaded false: INT 14h reaches only the BIOS, which knows no FOSSIL functions.
  FossilService(SerialLines& lines, bool loaded) : lines_(lines), loaded_(loaded) {}

  void Int14(Registers& regs);
  bool loaded() const { return loaded_; }
  // Every call as it arrives, before it is served (tests watch the sequence).
  void set_call_observer(std::function<void(const Registers&)> observer) {
    observer_ = std::move(observer);
  }

 private:
  struct PortState {
    bool has_byte = false;  // one byte read ahead for the status call
    uint8_t byte = 0;
  };
  uint16_t Status(int index);
  bool LookAhead(int index);

  SerialLines& lines_;
  bool loaded_;
  std::function<void(const Registers&)> observer_;
  std::array<PortState, kComPorts> ports_{};
};

// INT 14h through the installed machine; with no FOSSIL there, AX answers a timeout.
void int14(Registers& regs);

}  // namespace pc
