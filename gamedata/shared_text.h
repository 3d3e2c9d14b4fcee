// The shared text device: line-oriented files (mail, the error log, IGM lists) opened straight
// through DOS with sharing modes, with Pascal text-file reads and writes over a 128-byte buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "util/runtime_errors.h"

namespace dl {

constexpr uint16_t kSharedTextBufferSize = 128;
constexpr size_t kSharedTextNameLength = 64;
constexpr size_t kSharedTextLineLength = 255;
constexpr char kCtrlZ = 0x1A;  // end-of-text marker of DOS text files

// The text-file operations answer the run-time I/O errors (kFileNotOpen...) beside the DOS
// errors they pass on.

enum class SharedTextMode : uint8_t { kClosed, kInput, kOutput };

struct SharedTextFile {
  pc::DosHandle handle = pc::kNoHandle;
  SharedTextMode mode = SharedTextMode::kClosed;
  std::array<char, kSharedTextBufferSize> buffer{};
  uint16_t position = 0;     // next character in the buffer
  uint16_t end = 0;          // valid characters in the buffer (input)
  std::string name;          // at most 64 characters, as given to AssignShared
  uint32_t text_start = 0;   // where this open's writing began (output)
  uint16_t write_error = 0;  // the first write since the open that did not reach the file whole
  uint16_t read_error = 0;   // the read that failed since the open: nothing after it is known
};

// Binds a file to the device: closed, no handle, the name kept (cut at 64 characters).
void AssignShared(SharedTextFile& file, std::string_view name);

// Open for reading (ReadDenyNone), create (emptying an existing file) and open for appending
// (compatibility mode, after the last character of text, dropping what follows an end marker;
// a missing file is created, an existing one never emptied). Each
// answers 0 or the DOS error, which LastDosError keeps too, and leaves ReadWriteCompat in force.
// An open file is closed first.
[[nodiscard]] uint16_t Reset(SharedTextFile& file);
[[nodiscard]] uint16_t Rewrite(SharedTextFile& file);
[[nodiscard]] uint16_t Append(SharedTextFile& file);

// Reads up to the next line end (CR LF) and past it; the line is cut at 255 characters. A read
// that fails is answered, here and at every later ReadLn: the line is then not whole, and the
// text after it unknown.
[[nodiscard]] uint16_t ReadLn(SharedTextFile& file, std::string& line);
// True at the end of the file or at a Ctrl-Z, and after a read that failed (ReadFailure tells).
bool Eof(SharedTextFile& file);
// 0, or the read that failed since the open: a text whose Eof came from it was not read whole.
uint16_t ReadFailure(const SharedTextFile& file);

// Text collects in the buffer and reaches the file 128 characters at a time, the rest at Close.
// A piece that DOS wrote short (a full disk) answers 101, Disk write error.
[[nodiscard]] uint16_t Write(SharedTextFile& file, std::string_view text);
[[nodiscard]] uint16_t WriteLn(SharedTextFile& file, std::string_view text);

// Writes what the buffer still holds, closes the handle, puts ReadWriteCompat back. Answers the
// first write that failed since the open, else the close's result.
[[nodiscard]] uint16_t Close(SharedTextFile& file);

// Close for text that must reach the file whole or not at all (a message, a list entry): when a
// write since the open failed, or the caller's failure is not 0, the file is cut back to where
// this open's writing began before it closes. Answers the failure, else Close's result.
[[nodiscard]] uint16_t CloseWhole(SharedTextFile& file, uint16_t failure);

// Puts the file pointer after the last character of text: at the first Ctrl-Z of the last
// 128-byte block, or at the end of the file.
[[nodiscard]] uint16_t FindTextEnd(pc::DosHandle handle);

}  // namespace dl
