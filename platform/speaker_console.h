// The real speaker: tones are recorded like the test speaker's, and each one rings the
// console terminal's bell.
#pragma once

#include "platform/speaker.h"

namespace pc {

class ConsoleSpeaker final : public RecordingSpeaker {
 public:
  // out_fd -1: no console, the tones are only recorded.
  explicit ConsoleSpeaker(int out_fd) : out_fd_(out_fd) {}
  void Sound(uint16_t hz) override;
  void Detach() { out_fd_ = -1; }

 private:
  int out_fd_;
};

}  // namespace pc
