// PLACEHOLDER body: no multitasker is asked yet.
#include "door/multitasker.h"

namespace dl {

void ReleaseTimeSlice() {}

}  // namespace dl
