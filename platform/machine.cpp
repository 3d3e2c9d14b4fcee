/*
 * Holds the installed Machine; MachineScope saves a copy, installs another, and restores the copy
 * when destroyed.
 */
#include "platform/machine.h"

namespace pc {

namespace machine_detail {
Machine installed;
}  // namespace machine_detail

using machine_detail::installed;

MachineScope::MachineScope(const Machine& machine) : previous_(installed) {
  installed = machine;
}

MachineScope::~MachineScope() {
  installed = previous_;
}

}  // namespace pc
