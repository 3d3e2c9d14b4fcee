#include "platform/fossil_service.h"

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace pc {

namespace {
// Protocol bytes one look at a line passes over at most (the size of a line's read-ahead).
constexpr int kControlBytesPerLook = 512;
}  // namespace

bool FossilService::LookAhead(int index) {
  PortState& state = ports_[index];
  if (state.has_byte) return true;
  LineBackend* line = lines_.line(index + 1);
  if (line == nullptr) return false;
  // The program looks for input: the line may wake its waits again until a byte is found.
  lines_.set_input_held(index + 1, false);
  // The line's own protocol bytes are passed over, a bounded number per look: a flood of them
  // leaves the program's status calls and waits, where its checks run, as they were.
  for (int passed = 0; passed < kControlBytesPerLook; ++passed) {
    const LineRead got = line->Read(state.byte);
    if (got == LineRead::kControl) continue;
    if (got != LineRead::kByte) return false;
    state.has_byte = true;
    // Until the program looks again, more input is not what it waits for.
    lines_.set_input_held(index + 1, true);
    NoteActivity();
    return true;
  }
  // Nothing but protocol: the rest is looked at a little later, not at every wake.
  lines_.set_input_held(index + 1, true);
  DueAt(clock().MonotonicMs() + kPacedLookMs);
  return false;
}

uint16_t FossilService::Status(int index) {
  LineBackend* line = lines_.line(index + 1);
  if (line == nullptr) return fossil_api::kTimeout;
  uint16_t status = fossil_api::kTransmitEmpty | fossil_api::kTransmitIdle | fossil_api::kAlwaysSet;
  if (LookAhead(index)) status |= fossil_api::kDataReady;
  if (line->Carrier()) status |= fossil_api::kCarrier;
  return status;
}

void FossilService::Int14(Registers& regs) {
  if (observer_) observer_(regs);
  if (!loaded_) {
    regs.ax = fossil_api::kTimeout;
    return;
  }
  const int index = regs.dx;
  if (index >= kComPorts) {
    regs.ax = fossil_api::kTimeout;
    return;
  }
  LineBackend* line = lines_.line(index + 1);
  switch (regs.ah()) {
    case fossil_api::kSetSpeed: {
      // Bits 7-5 of AL pick the speed; a device line follows it.
      static constexpr uint32_t kSpeeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
      if (line != nullptr) line->SetSpeed(kSpeeds[regs.al() >> 5]);
      regs.ax = Status(index);
      break;
    }
    case fossil_api::kTransmit:
      // Waits while the line holds its buffer closed, as a driver with a full output buffer
      // does; a line that has dropped takes the byte and loses it.
      while (line != nullptr && !line->ClearToSend() && line->Carrier()) {
        Idle* idle = TheMachine().idle;
        if (idle == nullptr) break;
        idle->Pause();
      }
      if (line != nullptr) line->WriteByte(regs.al());
      NoteActivity();
      regs.ax = Status(index);
      break;
    case fossil_api::kReceive: {
      // Waits for a byte; a line that has gone answers a timeout instead of waiting forever.
      while (!LookAhead(index)) {
        if (line == nullptr || !line->Carrier()) {
          regs.ax = fossil_api::kTimeout;
          return;
        }
        if (Idle* idle = TheMachine().idle) idle->Pause();
      }
      ports_[index].has_byte = false;
      regs.ax = ports_[index].byte;
      break;
    }
    case fossil_api::kStatus:
      regs.ax = Status(index);
      NotePoll();
      break;
    case fossil_api::kInit:
      regs.ax = fossil_api::kSignature;
      regs.bx = 0x051B;  // revision 5, highest function 1Bh
      break;
    case fossil_api::kDeinit:
      break;  // DTR stays as it is
    case fossil_api::kFlushOutput:
      break;  // what the line still holds leaves at the program's waits and at its end
    default:
      break;
  }
}

void int14(Registers& regs) {
  if (FossilService* service = TheMachine().fossil) {
    service->Int14(regs);
  } else {
    regs.ax = fossil_api::kTimeout;
  }
}

}  // namespace pc
