/*
 * Wraps the FOSSIL INT 14h services as small calls that each go through one helper, which puts the
 * function in AH, an argument in AL and the shared port index in DX, then returns AX. The port
 * index is module state: FossilDeinit and FossilInit act on whichever port it names when they are
 * called.
 */
#include "comm/fossil.h"

#include "platform/fossil_service.h"

namespace dl {

namespace {

uint16_t Call(uint8_t function, uint8_t al = 0, uint16_t bx = 0) {
  pc::Registers regs;
  // AH carries the function number and AL its argument; the whole AX comes back as the driver's
  // answer.
  regs.ax = static_cast<uint16_t>(function << 8 | al);
  regs.bx = bx;
  regs.dx = FossilPortIndex();
  pc::int14(regs);
  return regs.ax;
}

// Speed codes in bits 7-5; the table wraps after 38400, so 57600, 76800 and 115200 share the
// codes of 300, 600 and 1200.
uint8_t SpeedCode(int32_t bps) {
  constexpr uint8_t k8N1 = 0x03;
  // The switch works on 16 bits, so 76800 and 115200 are tested after it; any speed not listed
  // gets code 0 with 8N1.
  if (bps < 65536) {
    switch (static_cast<uint16_t>(bps)) {
      case 300:
        return 0x40 | k8N1;
      case 600:
        return 0x60 | k8N1;
      case 1200:
        return 0x80 | k8N1;
      case 2400:
        return 0xA0 | k8N1;
      case 4800:
        return 0xC0 | k8N1;
      case 9600:
        return 0xE0 | k8N1;
      case 19200:
        return 0x00 | k8N1;
      case 38400:
        return 0x20 | k8N1;
      case 57600:
        return 0x40 | k8N1;
      default:
        return k8N1;
    }
  }
  if (bps == 76800) return 0x60 | k8N1;
  if (bps == 115200) return 0x80 | k8N1;
  return k8N1;
}

}  // namespace

uint16_t& FossilPortIndex() {
  static uint16_t index = 0;
  return index;
}

void FossilSetSpeed(int32_t bps) {
  Call(pc::fossil_api::kSetSpeed, SpeedCode(bps));
}

void FossilSend(uint8_t byte) {
  Call(pc::fossil_api::kTransmit, byte);
}

uint16_t FossilStatus() {
  return Call(pc::fossil_api::kStatus);
}

bool FossilReceive(uint8_t& byte) {
  byte = 0;
  // The receive function is called only once the status shows a byte waiting; its AL is the byte.
  if (!(FossilStatus() & kFossilByteWaiting)) return false;
  byte = static_cast<uint8_t>(Call(pc::fossil_api::kReceive) & 0xFF);
  return true;
}

bool FossilInit() {
  return Call(pc::fossil_api::kInit, 0, 0) == pc::fossil_api::kSignature;
}

void FossilDeinit() {
  Call(pc::fossil_api::kDeinit);
}

void FossilDrain() {
  Call(pc::fossil_api::kFlushOutput);
}

}  // namespace dl
