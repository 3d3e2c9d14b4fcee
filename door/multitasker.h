// Multitasker awareness: which multitasker the door runs under, found once, and the giving back
// of the rest of a time slice while the key wait polls.
#pragma once

#include <cstdint>

namespace dl {

// All false at load; set once and never changed afterwards.
struct MultitaskerFlags {
  bool DesqviewCallsEnabled = false;  // DESQview answered the check at start-up
  bool Desqview = false;              // DESQview answered the check at load
  bool Windows = false;               // enhanced-mode Windows, or DOS 5 to 9
  bool Os2 = false;                   // DOS 10 to 29: an OS/2 DOS box
};

MultitaskerFlags& Multitasking();

// At program load: DESQview, else enhanced-mode Windows, else a guess from the DOS version.
void DetectMultitasker();
// At start-up: DESQview's version, 0 when it is absent; enables the DESQview calls.
uint16_t DetectDesqview();
// Gives the rest of the time slice back to whichever multitasker was found.
void ReleaseTimeSlice();
// A release would reach a multitasker that is there: only then must the key wait make each one
// when it is due (a release that nobody hears changes nothing).
bool ReleaseIsHeard();

}  // namespace dl
