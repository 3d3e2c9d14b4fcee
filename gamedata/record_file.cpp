/*
 * Reads and writes fixed-size records by seeking to index times size before each transfer. A
 * transfer that moves fewer bytes than asked becomes the disk read or write error, and the size
 * probe puts the file pointer back where it stood.
 */
#include "gamedata/record_file.h"

#include <string>

#include "gamedata/error_log.h"
#include "gamedata/share_mode.h"
#include "platform/machine.h"
#include "util/numbers.h"

namespace dl {

void ReportPartialTail(std::string_view name, uint32_t file_bytes, uint32_t record_size) {
  // For example, a 4540-byte file of 2269-byte records leaves a tail of 2 bytes, which is reported
  // once.
  const uint32_t tail = file_bytes % record_size;
  if (tail == 0) return;
  ReportToSysopOnce(std::string(name) + " ends with " + NumberText(static_cast<int32_t>(tail)) +
                    " bytes that are no whole record; they are not read and left as they are.");
}

uint16_t OpenRecordFile(std::string_view name, pc::DosHandle& handle) {
  return OpenWithShareMode(name, handle);
}

uint32_t RecordFileBytes(pc::DosHandle handle) {
  uint32_t here = 0;
  uint32_t size = 0;
  // A failed seek answers 0, the same as an empty file.
  if (pc::dos().Seek(handle, 0, pc::SeekOrigin::kCurrent, here) != pc::dos_error::kOk) return 0;
  if (pc::dos().Seek(handle, 0, pc::SeekOrigin::kEnd, size) != pc::dos_error::kOk) return 0;
  // back to where it was, on a handle just seeked twice: cannot fail
  (void)pc::dos().Seek(handle, static_cast<int32_t>(here), pc::SeekOrigin::kStart, here);
  return size;
}

namespace {

uint16_t SeekRecord(pc::DosHandle handle, uint32_t index, uint16_t size) {
  // Worked out in 64 bits so that index times size cannot wrap. An offset past the signed 32-bit
  // seek range answers kDiskReadError without seeking.
  const uint64_t offset = uint64_t{index} * size;
  if (offset > INT32_MAX) return kDiskReadError;
  uint32_t position = 0;
  return pc::dos().Seek(handle, static_cast<int32_t>(offset), pc::SeekOrigin::kStart, position);
}

}  // namespace

uint16_t ReadRecord(pc::DosHandle handle, uint32_t index, uint16_t size, uint8_t* record) {
  if (const uint16_t r = SeekRecord(handle, index, size)) return r;
  uint16_t done = 0;
  if (const uint16_t r = pc::dos().Read(handle, record, size, done)) return r;
  // A read that moves fewer bytes than asked, as at the end of the file, is a read error.
  return done == size ? pc::dos_error::kOk : kDiskReadError;
}

uint16_t WriteRecord(pc::DosHandle handle, uint32_t index, uint16_t size, const uint8_t* record) {
  if (const uint16_t r = SeekRecord(handle, index, size)) return r;
  uint16_t done = 0;
  if (const uint16_t r = pc::dos().Write(handle, record, size, done)) return r;
  return done == size ? pc::dos_error::kOk : kDiskWriteError;
}

}  // namespace dl
