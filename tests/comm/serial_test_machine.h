// A machine for the serial tests: fake clock and idle, the serial board with fake lines on COM1
// and COM3, a loaded FOSSIL whose calls are recorded, every driver back at its load state, and
// port settings of the test's own handed to the port layer, as the door hands over its session.
#pragma once

#include <array>
#include <vector>

#include "comm/comm_state.h"
#include "comm/port_layer.h"
#include "comm/port_settings.h"
#include "platform/clock.h"
#include "platform/fossil_service.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/line_fake.h"
#include "platform/machine.h"
#include "platform/serial_board.h"

namespace dl {

// Settings the port layer works with while this lives, as the door's session record once the
// session has started; the layer lets go of them, with the rest of its state, at the end.
class HandedPortSettings {
 public:
  HandedPortSettings() {
    ResetCommStateForTests();
    UsePortSettings(settings_);
  }
  ~HandedPortSettings() { ResetCommStateForTests(); }
  HandedPortSettings(const HandedPortSettings&) = delete;
  HandedPortSettings& operator=(const HandedPortSettings&) = delete;

  PortSettings* operator->() { return &settings_; }

 private:
  PortSettings settings_;
};

class SerialTestMachine {
 public:
  explicit SerialTestMachine(
      const std::array<pc::ComCard, pc::kComPorts>& cards = pc::kStandardComCards)
      : idle_(clock_),
        board_(lines_, clock_, cards),
        fossil_(lines_, true),
        scope_(
            pc::Machine{.clock = &clock_, .idle = &idle_, .serial = &board_, .fossil = &fossil_}) {
    lines_.Attach(1, &com1_);
    lines_.Attach(3, &com3_);
    fossil_.set_call_observer([this](const pc::Registers& regs) { calls_.push_back(regs); });
    pc::ClearExitProcsForTests();
    GetDefaultPorts();
    SetDriverPorts();
  }

  // Lets time pass, a pause at a time, until the line has handed over every byte it held.
  void ArriveAll(pc::FakeLine& line) {
    for (int i = 0; i < 100000 && line.pending_input() > 0; ++i) idle_.Pause();
  }

  // The function numbers (AH) of the FOSSIL calls so far, with their DX.
  std::vector<std::pair<uint8_t, uint16_t>> FossilCalls() const {
    std::vector<std::pair<uint8_t, uint16_t>> calls;
    for (const pc::Registers& regs : calls_) calls.emplace_back(regs.ah(), regs.dx);
    return calls;
  }

 protected:
  HandedPortSettings settings_;
  pc::FakeClock clock_;
  pc::FakeIdle idle_;
  pc::FakeLine com1_;
  pc::FakeLine com3_;
  pc::SerialLines lines_;
  pc::SerialBoard board_;
  pc::FossilService fossil_;
  pc::MachineScope scope_;
  std::vector<pc::Registers> calls_;
};

}  // namespace dl
