#include "platform/real_machine.h"

#include "platform/halt.h"

namespace pc {

RealMachine::RealMachine() {
  machine_.clock = &clock_;
  machine_.idle = &idle_;
  scope_ = std::make_unique<MachineScope>(machine_);
  InstallTerminationSignals();
}

RealMachine::~RealMachine() = default;

}  // namespace pc
