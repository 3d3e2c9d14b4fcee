// What the port layer needs to know of the session: the port, whether the caller is local,
// whether the BBS left the FOSSIL set up, where each port's UART sits and whether the port is
// open. The door's session record carries these fields and hands itself to the port layer.
#pragma once

#include <array>
#include <cstdint>

namespace dl {

struct PortSettings {
  uint8_t ComPort = 0;  // 1-4; 0 is no port
  bool Local = false;
  bool FossilPreset = false;
  std::array<uint16_t, 4> PortBase{};
  std::array<uint8_t, 4> PortIrq{};
  bool PortOpened = false;
};

}  // namespace dl
