#include "platform/line_fake.h"

namespace pc {

LineRead FakeLine::Read(uint8_t& byte) {
  if (input_.empty()) return connected_ ? LineRead::kNothingYet : LineRead::kClosed;
  byte = static_cast<uint8_t>(input_.front());
  input_.pop_front();
  return LineRead::kByte;
}

void FakeLine::Write(const uint8_t* data, size_t size) {
  if (!connected_) return;
  sent_.append(reinterpret_cast<const char*>(data), size);
}

}  // namespace pc
