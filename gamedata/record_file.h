// One record of a file of fixed-size records: opened with the current share mode and read or
// written at its position, each step answering a DOS result for the sharing retry around it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"
#include "util/runtime_errors.h"

namespace dl {

// A record that could not be read or written whole answers kDiskReadError or kDiskWriteError.
// Opens the file with the current open mode (set by SetShareMode just before).
[[nodiscard]] uint16_t OpenRecordFile(std::string_view name, pc::DosHandle& handle);

// Size of the open file in bytes; 0 when it cannot be found.
uint32_t RecordFileBytes(pc::DosHandle handle);

// Tells the sysop, once for each file in a run of the program, when the file ends with bytes
// that make no whole record.
void ReportPartialTail(std::string_view name, uint32_t file_bytes, uint32_t record_size);

// Reads or writes record index (0-based) of the given size; a short read is a read error.
[[nodiscard]] uint16_t ReadRecord(pc::DosHandle handle, uint32_t index, uint16_t size,
                                  uint8_t* record);
[[nodiscard]] uint16_t WriteRecord(pc::DosHandle handle, uint32_t index, uint16_t size,
                                   const uint8_t* record);

}  // namespace dl
