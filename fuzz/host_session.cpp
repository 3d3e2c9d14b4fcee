// Fuzz target: any bytes as the host game's session file, read for its lines 17 to 21.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "door/host_session_values.h"
#include "door/session_start_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t offset = 0;
  dl::StartupTextFile file([&](char* buffer, uint16_t count, uint16_t& done) -> uint16_t {
    done = static_cast<uint16_t>(std::min<size_t>(size - offset, count));
    std::copy_n(data + offset, done, buffer);
    offset += done;
    return 0;
  });
  const dl::HostSessionValues values = dl::ReadHostSessionValues(file);
  const bool failed = values.failure != dl::StartupTextFile::NumberResult::kRead;
  if (failed != (values.failed_line != 0)) __builtin_trap();
  if (values.failed_line < 0 || values.failed_line > 21) __builtin_trap();
  return 0;
}
