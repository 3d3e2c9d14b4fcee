// The real PC: every piece of the machine wired to Linux, chosen by the environment
// (see the README for the PC_* variables). A program's main() builds one and runs.
#pragma once

#include <memory>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace pc {

class RealMachine {
 public:
  RealMachine();
  ~RealMachine();
  RealMachine(const RealMachine&) = delete;
  RealMachine& operator=(const RealMachine&) = delete;

  RealIdle& real_idle() { return idle_; }

 private:
  RealClock clock_;
  RealIdle idle_;
  Machine machine_;
  std::unique_ptr<MachineScope> scope_;
};

}  // namespace pc
