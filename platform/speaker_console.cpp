/*
 * Records each tone, then writes one BEL byte to the console unless the descriptor is -1.
 */
#include "platform/speaker_console.h"

#include <unistd.h>

namespace pc {

void ConsoleSpeaker::Sound(uint16_t hz) {
  RecordingSpeaker::Sound(hz);
  if (out_fd_ >= 0) {
    const char bell = '\a';
    [[maybe_unused]] const ssize_t n = write(out_fd_, &bell, 1);
  }
}

}  // namespace pc
