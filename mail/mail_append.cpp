#include "mail/mail_append.h"

#include <algorithm>
#include <string>

#include "platform/dos.h"
#include "platform/machine.h"

namespace dl {

namespace {

using pc::dos_error::kOk;

// DOS moves at most this much in one write.
constexpr size_t kLargestWrite = 0xFFFF;

// What the file needs before a new line can start: nothing after CR LF or at the start, LF
// after a lone CR, CR LF after any other character (the tail of a sender that died).
uint16_t MissingLineEnd(pc::DosHandle handle, std::string& line_end) {
  line_end.clear();
  uint32_t position = 0;
  if (const uint16_t r = pc::dos().Seek(handle, 0, pc::SeekOrigin::kCurrent, position); r != kOk) {
    return r;
  }
  if (position == 0) return kOk;
  uint32_t ignored = 0;
  if (const uint16_t r = pc::dos().Seek(handle, static_cast<int32_t>(position - 1),
                                        pc::SeekOrigin::kStart, ignored);
      r != kOk) {
    return r;
  }
  char last = 0;
  uint16_t done = 0;
  if (const uint16_t r = pc::dos().Read(handle, &last, 1, done); r != kOk) return r;
  if (done != 1) return kDiskWriteError;
  if (last == '\r') line_end = "\n";
  if (last != '\r' && last != '\n') line_end = "\r\n";
  return kOk;
}

uint16_t WriteAll(pc::DosHandle handle, std::string_view text) {
  while (!text.empty()) {
    const size_t piece = std::min(text.size(), kLargestWrite);
    uint16_t done = 0;
    const uint16_t r = pc::dos().Write(handle, text.data(), static_cast<uint16_t>(piece), done);
    if (r != kOk) return r;
    if (done != piece) return kDiskWriteError;
    text.remove_prefix(piece);
  }
  return kOk;
}

}  // namespace

uint16_t AppendMessage(SharedTextFile& mailbox, std::string_view text) {
  if (mailbox.mode != SharedTextMode::kOutput) return kFileNotOpenForOutput;
  std::string whole;
  if (const uint16_t r = MissingLineEnd(mailbox.handle, whole); r != kOk) return r;
  // One write: a node killed on the way leaves at most this message torn, and the next
  // sender's line end keeps the one after it whole.
  whole.append(text);
  return WriteAll(mailbox.handle, whole);
}

}  // namespace dl
