// Multitasker awareness: giving the rest of a time slice back while the key wait polls.
// PLACEHOLDER: ReleaseTimeSlice does nothing yet; its owner adds detection and the calls.
#pragma once

namespace dl {

void ReleaseTimeSlice();

}  // namespace dl
