// Line and integer reads over a small buffer: the start-up files are outside input, so nothing
// here trusts their length, their line ends or their bytes.
#include "door/session_start_text.h"

#include <utility>

#include "util/numbers.h"

namespace dl {

namespace {

constexpr int kCtrlZ = 0x1A;
constexpr size_t kLineCapacity = 255;
constexpr size_t kNumberWordCapacity = 255;

}  // namespace

// The value is zeroed before parsing, so it starts from 0 whatever the caller passed in.
bool IntegerTextValue(std::string_view text, int32_t& value) {
  value = 0;
  return ReadWholeNumber(text, value);
}

StartupTextFile::StartupTextFile(Source source) : source_(std::move(source)) {}

int StartupTextFile::Peek() {
  if (at_end_) return -1;
  // The buffer is refilled only after every byte in it has been taken. A source error is kept in
  // error_ and ends the file. A zero count ends it too, and so does a count larger than the
  // buffer, which would otherwise let pos_ run past its 128 bytes.
  if (pos_ == filled_) {
    uint16_t done = 0;
    const uint16_t result = source_(buffer_, sizeof buffer_, done);
    if (result != 0) error_ = result;
    if (result != 0 || done == 0 || done > sizeof buffer_) {
      at_end_ = true;
      return -1;
    }
    pos_ = 0;
    filled_ = done;
  }
  const int c = static_cast<unsigned char>(buffer_[pos_]);
  // Ctrl-Z is not consumed, and at_end_ keeps every later Peek at -1, even if more bytes follow
  // it.
  if (c == kCtrlZ) {
    at_end_ = true;
    return -1;
  }
  return c;
}

bool StartupTextFile::Eof() {
  return Peek() < 0;
}

void StartupTextFile::SkipLineEnd() {
  const int c = Peek();
  if (c == '\r') {
    Advance();
    if (Peek() == '\n') Advance();
  } else if (c == '\n') {
    Advance();
  }
}

bool StartupTextFile::ReadLine(std::string& line) {
  line.clear();
  for (int c = Peek(); c >= 0 && c != '\r' && c != '\n'; c = Peek()) {
    // Bytes past 255 are still consumed, so the next read starts on the next line.
    if (line.size() < kLineCapacity) line.push_back(static_cast<char>(c));
    Advance();
  }
  SkipLineEnd();
  return error_ == 0;
}

StartupTextFile::NumberResult StartupTextFile::ReadLineInteger(int32_t& value) {
  value = 0;
  int c = Peek();
  // Leading line ends are passed over as well, so an empty line followed by "7" reads 7.
  while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
    Advance();
    c = Peek();
  }
  // A read error is checked before end of file because Peek also answers -1 after an error.
  if (error_ != 0) return NumberResult::kReadError;
  if (c < 0) return NumberResult::kEndOfFile;
  std::string word;
  bool too_long = false;
  while (c >= 0 && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
    if (word.size() < kNumberWordCapacity) {
      word.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
    Advance();
    c = Peek();
  }
  if (error_ != 0) return NumberResult::kReadError;
  // A word longer than 255 bytes is rejected whole rather than parsed from its first 255 bytes;
  // 300 digits give kBadNumber.
  if (too_long || !IntegerTextValue(word, value)) {
    value = 0;
    return NumberResult::kBadNumber;
  }
  std::string rest;
  // The rest of the line is discarded, so "5 nodes" reads 5 and the next read starts on the
  // following line.
  if (!ReadLine(rest)) return NumberResult::kReadError;
  return NumberResult::kRead;
}

}  // namespace dl
