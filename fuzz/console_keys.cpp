// Fuzz target: any bytes from the console terminal, with any timing, as BIOS keys.
#include <cstddef>
#include <cstdint>

#include "platform/console_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::KeyParser parser;
  uint64_t now_ms = 0;
  for (size_t i = 0; i < size; ++i) {
    // Bytes with the top bit of the previous byte set arrive after a pause.
    if (i > 0 && (data[i - 1] & 0x80) != 0) now_ms += pc::kEscTimeoutMs;
    parser.Feed(data[i], now_ms);
    while (parser.HasKey()) parser.NextKey();
  }
  parser.Tick(now_ms + pc::kEscTimeoutMs);
  if (parser.Waiting()) __builtin_trap();  // a time-out always finishes a sequence
  return 0;
}
