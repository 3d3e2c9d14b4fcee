// The run-time library's I/O results for data that did not move whole, which the file
// operations of every room answer beside the DOS errors they pass on.
#pragma once

#include <cstdint>

namespace dl {

constexpr uint16_t kDiskReadError = 100;
constexpr uint16_t kDiskWriteError = 101;  // fewer bytes written than asked: a full disk

}  // namespace dl
