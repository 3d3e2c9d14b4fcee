/*
 * Moves whole files through pc::dos() in 4096-byte chunks and returns the first DOS error, or else
 * the result of the close.
 */
#include "installer/whole_file.h"

#include <algorithm>
#include <array>

#include "gamedata/share_mode.h"
#include "platform/dos.h"
#include "platform/machine.h"

namespace dl {

namespace {

constexpr uint16_t kChunk = 4096;

}  // namespace

uint16_t ReadWholeFile(std::string_view path, std::string& bytes) {
  bytes.clear();
  SetShareMode(ReadDenyNone);
  pc::DosHandle handle = pc::kNoHandle;
  const uint16_t opened = OpenWithShareMode(path, handle);
  // Put back before the open's result is checked, so that a failed open also leaves compatibility
  // mode.
  SetShareMode(ReadWriteCompat);
  if (opened != pc::dos_error::kOk) return opened;
  std::array<char, kChunk> chunk{};
  uint16_t result = pc::dos_error::kOk;
  while (true) {
    uint16_t done = 0;
    result = pc::dos().Read(handle, chunk.data(), kChunk, done);
    if (result != pc::dos_error::kOk) break;
    bytes.append(chunk.data(), std::min(done, kChunk));
    // A short chunk ends the file: 5000 bytes read as 4096, then 904. A file of exactly 4096 bytes
    // needs one more read, which returns 0.
    if (done < kChunk) break;
  }
  const uint16_t closed = pc::dos().Close(handle);
  // The close is tried in every case; a read error outranks its result.
  return result != pc::dos_error::kOk ? result : closed;
}

uint16_t WriteWholeFile(std::string_view path, std::string_view bytes) {
  pc::DosHandle handle = pc::kNoHandle;
  const uint16_t created = pc::dos().Create(path, 0, handle);
  if (created != pc::dos_error::kOk) return created;
  uint16_t result = pc::dos_error::kOk;
  for (size_t at = 0; at < bytes.size() && result == pc::dos_error::kOk; at += kChunk) {
    // The last chunk is the remainder; an empty text writes nothing and leaves an empty file.
    const auto count = static_cast<uint16_t>(std::min<size_t>(kChunk, bytes.size() - at));
    uint16_t done = 0;
    result = pc::dos().Write(handle, bytes.data() + at, count, done);
    if (result == pc::dos_error::kOk && done != count) result = pc::dos_error::kWriteFault;
  }
  const uint16_t closed = pc::dos().Close(handle);
  return result != pc::dos_error::kOk ? result : closed;
}

}  // namespace dl
