#include "platform/machine.h"

namespace pc {

namespace {
Machine installed;
}  // namespace

Machine& TheMachine() {
  return installed;
}

MachineScope::MachineScope(const Machine& machine) : previous_(installed) {
  installed = machine;
}

MachineScope::~MachineScope() {
  installed = previous_;
}

}  // namespace pc
