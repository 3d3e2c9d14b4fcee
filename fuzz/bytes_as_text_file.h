// The fuzzer's bytes as a text file that start-up reads, handed over as DOS reads would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "door/session_start_text.h"

inline dl::StartupTextFile TextFileOfBytes(const uint8_t* data, size_t size) {
  return dl::StartupTextFile([data, size, offset = size_t{0}](char* buffer, uint16_t count,
                                                              uint16_t& done) mutable -> uint16_t {
    done = static_cast<uint16_t>(std::min<size_t>(size - offset, count));
    std::copy_n(data + offset, done, buffer);
    offset += done;
    return 0;
  });
}
