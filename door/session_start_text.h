// Reading of the two text files that start-up takes its settings from (NODE<n>.DAT, INFO.<n>):
// line reads of at most 255 characters and integer reads, as the DOS text-file routines made them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "util/runtime_errors.h"

namespace dl {

// Integer text: optional blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits, nothing after. False (and value 0) when the text is not such a number or does not fit
// 32 bits; hexadecimal takes up to 8 digits and wraps into the sign bit.
bool IntegerTextValue(std::string_view text, int32_t& value);

// A failed read ends the program with run-time error kDiskReadError, a bad number with
// kInvalidNumericFormat.

// A text file read front to back. Lines end with CR LF, CR or LF; Ctrl-Z or the end of the data
// ends the file. Only a small buffer is held, so a file of any length or shape is safe to read.
class StartupTextFile {
 public:
  // Fills the buffer with up to `count` bytes, sets `done`, answers a DOS error number (0: fine).
  using Source = std::function<uint16_t(char* buffer, uint16_t count, uint16_t& done)>;

  enum class NumberResult : uint8_t { kRead, kEndOfFile, kBadNumber, kReadError };

  explicit StartupTextFile(Source source);

  bool Eof();
  // One line, cut at 255 characters; the rest of a longer line is passed over.
  // False only on a read error.
  bool ReadLine(std::string& line);
  // Passes over blanks, tabs and line ends, takes the word up to the next blank, tab or line
  // end as an integer, then passes over the rest of its line. At the end of the file the value
  // is 0 and the answer kEndOfFile.
  NumberResult ReadLineInteger(int32_t& value);

  uint16_t LastError() const { return error_; }

 private:
  int Peek();  // next byte, or -1 at the end of the file (or after a read error)
  void Advance() { ++pos_; }
  void SkipLineEnd();

  Source source_;
  char buffer_[128] = {};
  uint16_t pos_ = 0;
  uint16_t filled_ = 0;
  bool at_end_ = false;
  uint16_t error_ = 0;
};

}  // namespace dl
