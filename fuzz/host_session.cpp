// Fuzz target: any bytes as the host game's session file, read for its lines 17 to 21.
#include <cstddef>
#include <cstdint>

#include "door/host_session_values.h"
#include "door/session_start_text.h"
#include "fuzz/bytes_as_text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dl::StartupTextFile file = TextFileOfBytes(data, size);
  const dl::HostSessionValues values = dl::ReadHostSessionValues(file);
  const bool failed = values.failure != dl::StartupTextFile::NumberResult::kRead;
  if (failed != (values.failed_line != 0)) __builtin_trap();
  if (values.failed_line < 0 || values.failed_line > 21) __builtin_trap();
  return 0;
}
