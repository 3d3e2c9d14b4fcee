// PLACEHOLDER body: no hot key runs anything yet.
#include "door/sysop_keys.h"

namespace dl {

bool DispatchSysopKey(uint8_t) {
  return false;
}

}  // namespace dl
