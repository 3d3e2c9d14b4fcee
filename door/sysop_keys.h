// The sysop's Alt-letter hot keys on the local keyboard.
// PLACEHOLDER: no key has an action yet; the sysop console's owner fills the table in.
#pragma once

#include <cstdint>

namespace dl {

// Runs the action of a local extended key, if it has one; answers whether an action ran.
bool DispatchSysopKey(uint8_t scan);

}  // namespace dl
