#include "gamedata/shared_text.h"

#include <algorithm>

#include "gamedata/share_mode.h"
#include "platform/machine.h"

namespace dl {

namespace {

using pc::dos_error::kFileNotFound;
using pc::dos_error::kOk;

// How often an appender makes a missing file that keeps vanishing before it can be opened.
constexpr int kAppendTries = 5;

void Forget(SharedTextFile& file) {
  file.handle = pc::kNoHandle;
  file.mode = SharedTextMode::kClosed;
  file.position = 0;
  file.end = 0;
  file.text_start = 0;
  file.write_error = kOk;
  file.read_error = kOk;
}

// The end of every open: the buffer starts empty, a failure is kept in LastDosError, and the
// default open mode is back in force whatever happened.
uint16_t FinishOpen(SharedTextFile& file, uint16_t result, pc::DosHandle handle,
                    SharedTextMode mode) {
  file.position = 0;
  file.end = 0;
  if (result == kOk) {
    file.handle = handle;
    file.mode = mode;
    file.write_error = kOk;
    file.read_error = kOk;
    // Writing begins where the pointer stands: 0 for a new file, the text end for an append.
    file.text_start = 0;
    if (mode == SharedTextMode::kOutput) {
      // the handle was just opened: a seek in place cannot fail
      (void)pc::dos().Seek(handle, 0, pc::SeekOrigin::kCurrent, file.text_start);
    }
  } else {
    SetLastDosError(result);
    Forget(file);
  }
  SetShareMode(ReadWriteCompat);
  return result;
}

// Bytes after an end marker are no text; left there, they would turn into a line of their
// own after the appended text. A write of nothing ends the file at the pointer.
void DropAfterTextEnd(pc::DosHandle handle) {
  uint32_t position = 0;
  uint32_t size = 0;
  // the handle was just opened and found its text end: seeks cannot fail
  (void)pc::dos().Seek(handle, 0, pc::SeekOrigin::kCurrent, position);
  (void)pc::dos().Seek(handle, 0, pc::SeekOrigin::kEnd, size);
  (void)pc::dos().Seek(handle, static_cast<int32_t>(position), pc::SeekOrigin::kStart, position);
  if (position < size) {
    uint16_t done = 0;
    // left there, the bytes are only an extra line; the text itself is whole
    (void)pc::dos().Write(handle, nullptr, 0, done);
  }
}

void CloseIfOpen(SharedTextFile& file) {
  // an open file is closed first; what the close answers is not asked
  if (file.mode != SharedTextMode::kClosed) (void)Close(file);
}

// A count short of the piece is a full disk: the run-time library's write error.
uint16_t Flush(SharedTextFile& file) {
  uint16_t result = kOk;
  if (file.position > 0) {
    uint16_t done = 0;
    result = pc::dos().Write(file.handle, file.buffer.data(), file.position, done);
    if (result == kOk && done != file.position) result = kDiskWriteError;
  }
  file.position = 0;
  file.end = 0;
  if (file.write_error == kOk) file.write_error = result;
  return result;
}

// The next character without taking it; false at the end of the file, and from a read that
// fails on (kept in read_error: a failure is no end, and what follows it is never taken as text).
bool Peek(SharedTextFile& file, char& c) {
  if (file.read_error != kOk) return false;
  if (file.position >= file.end) {
    uint16_t done = 0;
    const uint16_t result =
        pc::dos().Read(file.handle, file.buffer.data(), kSharedTextBufferSize, done);
    file.end = result == kOk ? std::min(done, kSharedTextBufferSize) : 0;
    file.position = 0;
    if (result != kOk) file.read_error = result;
    if (file.end == 0) return false;
  }
  c = file.buffer[file.position];
  return true;
}

uint16_t InputCheck(const SharedTextFile& file) {
  if (file.mode == SharedTextMode::kClosed) return kFileNotOpen;
  if (file.mode != SharedTextMode::kInput) return kFileNotOpenForInput;
  return kOk;
}

uint16_t OutputCheck(const SharedTextFile& file) {
  if (file.mode == SharedTextMode::kClosed) return kFileNotOpen;
  if (file.mode != SharedTextMode::kOutput) return kFileNotOpenForOutput;
  return kOk;
}

}  // namespace

void AssignShared(SharedTextFile& file, std::string_view name) {
  Forget(file);
  file.name = std::string(name.substr(0, kSharedTextNameLength));
}

uint16_t Reset(SharedTextFile& file) {
  CloseIfOpen(file);
  SetShareMode(ReadDenyNone);
  pc::DosHandle handle = pc::kNoHandle;
  const uint16_t result = pc::dos().Open(file.name, CurrentOpenMode(), handle);
  return FinishOpen(file, result, handle, SharedTextMode::kInput);
}

uint16_t Rewrite(SharedTextFile& file) {
  CloseIfOpen(file);
  pc::DosHandle handle = pc::kNoHandle;
  const uint16_t result = pc::dos().Create(file.name, 0, handle);
  return FinishOpen(file, result, handle, SharedTextMode::kOutput);
}

uint16_t Append(SharedTextFile& file) {
  CloseIfOpen(file);
  SetShareMode(ReadWriteCompat);
  pc::DosHandle handle = pc::kNoHandle;
  uint16_t result = pc::dos().Open(file.name, CurrentOpenMode(), handle);
  // Only a missing file is created, and only while it is still missing: a file that another
  // node has just made, or that it holds against us, is never emptied by an appender. A file
  // made by another node can be taken away again (a mail reader renames it) before it is
  // opened here; then it is missing once more, and the next try makes it.
  for (int tries = 0; result == kFileNotFound && tries < kAppendTries; ++tries) {
    result = pc::dos().CreateNew(file.name, 0, handle);
    if (result == pc::dos_error::kFileExists) {
      result = pc::dos().Open(file.name, CurrentOpenMode(), handle);
    }
  }
  // Without the text end found, writing could land on text or cut it off: the open fails.
  if (result == kOk) {
    result = FindTextEnd(handle);
    if (result == kOk) {
      DropAfterTextEnd(handle);
    } else {
      (void)pc::dos().Close(handle);  // nothing written yet: nothing to lose
    }
  }
  return FinishOpen(file, result, handle, SharedTextMode::kOutput);
}

uint16_t ReadLn(SharedTextFile& file, std::string& line) {
  line.clear();
  if (const uint16_t check = InputCheck(file); check != kOk) return check;
  char c = 0;
  while (Peek(file, c) && c != kCtrlZ) {
    ++file.position;
    if (c == '\r') {
      if (Peek(file, c) && c == '\n') ++file.position;
      break;
    }
    if (c == '\n') break;  // a bare LF ends a line too (files edited elsewhere)
    if (line.size() < kSharedTextLineLength) line.push_back(c);
  }
  return file.read_error;
}

bool Eof(SharedTextFile& file) {
  if (InputCheck(file) != kOk) return true;
  char c = 0;
  return !Peek(file, c) || c == kCtrlZ;
}

uint16_t ReadFailure(const SharedTextFile& file) {
  return file.read_error;
}

uint16_t Write(SharedTextFile& file, std::string_view text) {
  if (const uint16_t check = OutputCheck(file); check != kOk) return check;
  uint16_t result = kOk;
  for (char c : text) {
    file.buffer[file.position++] = c;
    if (file.position == kSharedTextBufferSize) {
      const uint16_t flushed = Flush(file);
      if (result == kOk) result = flushed;
    }
  }
  return result;
}

uint16_t WriteLn(SharedTextFile& file, std::string_view text) {
  if (const uint16_t check = Write(file, text); check != kOk) return check;
  return Write(file, "\r\n");
}

uint16_t Close(SharedTextFile& file) {
  if (file.mode == SharedTextMode::kClosed) return kFileNotOpen;
  if (file.mode == SharedTextMode::kOutput) Flush(file);
  const uint16_t written = file.write_error;
  const uint16_t result = pc::dos().Close(file.handle);
  Forget(file);
  SetShareMode(ReadWriteCompat);
  return written != kOk ? written : result;
}

uint16_t CloseWhole(SharedTextFile& file, uint16_t failure) {
  if (file.mode != SharedTextMode::kOutput) return Close(file);
  Flush(file);
  if (failure == kOk) failure = file.write_error;
  if (failure != kOk) {
    // Nothing of it stays: the file ends again where this open's writing began.
    uint32_t position = 0;
    uint16_t done = 0;
    // the failure already being answered is the one that counts
    (void)pc::dos().Seek(file.handle, static_cast<int32_t>(file.text_start), pc::SeekOrigin::kStart,
                         position);
    (void)pc::dos().Write(file.handle, nullptr, 0, done);
  }
  const uint16_t closed = Close(file);
  return failure != kOk ? failure : closed;
}

uint16_t FindTextEnd(pc::DosHandle handle) {
  uint32_t size = 0;
  if (const uint16_t r = pc::dos().Seek(handle, 0, pc::SeekOrigin::kEnd, size); r != kOk) return r;
  if (size == 0) return kOk;
  const uint32_t block = (size - 1) / kSharedTextBufferSize * kSharedTextBufferSize;
  uint32_t position = 0;
  if (const uint16_t r =
          pc::dos().Seek(handle, static_cast<int32_t>(block), pc::SeekOrigin::kStart, position);
      r != kOk) {
    return r;
  }
  std::array<char, kSharedTextBufferSize> bytes{};
  uint16_t n = 0;
  // An unread last block would put the end at its start and cut its text off.
  if (const uint16_t r = pc::dos().Read(handle, bytes.data(), kSharedTextBufferSize, n); r != kOk) {
    return r;
  }
  n = std::min(n, kSharedTextBufferSize);
  const auto* ctrl_z = std::find(bytes.data(), bytes.data() + n, kCtrlZ);
  const auto offset = static_cast<uint32_t>(ctrl_z - bytes.data());
  return pc::dos().Seek(handle, static_cast<int32_t>(block + offset), pc::SeekOrigin::kStart,
                        position);
}

}  // namespace dl
