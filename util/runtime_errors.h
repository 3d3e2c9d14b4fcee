// The run-time library's I/O error numbers, as the programs report them and end with: one table
// for the record files, the text files and the start-up readers. DOS's own error numbers are
// those of platform/dos.h.
#pragma once

#include <cstdint>

namespace dl {

constexpr uint16_t kDiskReadError = 100;   // a record or line could not be read whole
constexpr uint16_t kDiskWriteError = 101;  // fewer bytes written than asked: a full disk
constexpr uint16_t kFileNotAssigned = 102;
constexpr uint16_t kFileNotOpen = 103;
constexpr uint16_t kFileNotOpenForInput = 104;
constexpr uint16_t kFileNotOpenForOutput = 105;
constexpr uint16_t kInvalidNumericFormat = 106;  // a number read from a text file was no number

}  // namespace dl
