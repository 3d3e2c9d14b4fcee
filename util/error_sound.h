// The installer's error sound: a short sweep of random pitch on the PC speaker.
#pragma once

namespace dl {

// Sounds 21 to 40 tones of 10 milliseconds each, from a random pitch towards another in
// random steps, each followed by silence.
void ErrorSound();

}  // namespace dl
