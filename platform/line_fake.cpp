/*
 * Test line in memory: Read hands out fed bytes in order; Write keeps bytes while connected, else
 * counts them dropped.
 */
#include "platform/line_fake.h"

#include <stdexcept>

namespace pc {

LineRead FakeLine::Read(uint8_t& byte) {
  if (input_.empty()) {
    if (!connected_) return LineRead::kClosed;
    // Reached only with nothing queued and still connected, so fed bytes and a hang-up come first.
    if (deadline_clock_ != nullptr && deadline_clock_->MonotonicMs() > deadline_ms_) {
      throw std::runtime_error("the caller typed nothing before the deadline");
    }
    return LineRead::kNothingYet;
  }
  byte = static_cast<uint8_t>(input_.front());
  input_.pop_front();
  return LineRead::kByte;
}

void FakeLine::Write(const uint8_t* data, size_t size) {
  if (!connected_) {
    dropped_ += size;
    return;
  }
  sent_.append(reinterpret_cast<const char*>(data), size);
}

}  // namespace pc
