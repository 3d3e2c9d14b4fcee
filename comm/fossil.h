// The FOSSIL driver interface: the port layer's operations as INT 14h calls on the FOSSIL port
// that the port layer last opened (0-based, COM1 is 0).
#pragma once

#include <cstdint>

namespace dl {

// The FOSSIL port number that every call passes in DX.
uint16_t& FossilPortIndex();

// Bits of the status word (AH line status, AL modem status).
constexpr uint16_t kFossilByteWaiting = 0x0100;  // AH bit 0
constexpr uint16_t kFossilCarrier = 0x0080;      // AL bit 7

void FossilSetSpeed(int32_t bps);
void FossilSend(uint8_t byte);
uint16_t FossilStatus();
// Takes a byte when one waits; otherwise false and 0, after the status call only.
bool FossilReceive(uint8_t& byte);
// True when the driver answers its signature, 1954h.
bool FossilInit();
void FossilDeinit();
void FossilDrain();

}  // namespace dl
