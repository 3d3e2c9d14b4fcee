// MS-DOS file services (INT 21h): DOS paths in, DOS error numbers out, never errno.
// Paths have drive letters and backslashes and match names in any case; the drive map turns
// them into Linux paths (C: is / unless the map says otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

using DosHandle = uint16_t;
constexpr DosHandle kNoHandle = 0xFFFF;

// DOS error numbers, as INT 21h returns them in AX with the carry flag set.
namespace dos_error {
constexpr uint16_t kOk = 0;
constexpr uint16_t kInvalidFunction = 1;
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kTooManyOpenFiles = 4;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kInvalidHandle = 6;
constexpr uint16_t kInvalidAccessCode = 12;
constexpr uint16_t kInvalidDrive = 15;
constexpr uint16_t kRemoveCurrentDirectory = 16;
constexpr uint16_t kNotSameDevice = 17;
constexpr uint16_t kNoMoreFiles = 18;
constexpr uint16_t kWriteFault = 29;  // a write that could not be done whole
constexpr uint16_t kFileExists = 80;
}  // namespace dos_error

// The open mode byte of function 3Dh: access in bits 0-2, sharing in bits 4-6.
namespace open_mode {
constexpr uint8_t kAccessMask = 0x07;
constexpr uint8_t kRead = 0x00;
constexpr uint8_t kWrite = 0x01;
constexpr uint8_t kReadWrite = 0x02;
constexpr uint8_t kShareMask = 0x70;
constexpr uint8_t kCompat = 0x00;
constexpr uint8_t kDenyAll = 0x10;
constexpr uint8_t kDenyWrite = 0x20;
constexpr uint8_t kDenyRead = 0x30;
constexpr uint8_t kDenyNone = 0x40;
}  // namespace open_mode

// File attributes (function 43h, and 3Ch's CX).
namespace attribute {
constexpr uint8_t kReadOnly = 0x01;
constexpr uint8_t kHidden = 0x02;
constexpr uint8_t kSystem = 0x04;
constexpr uint8_t kDirectory = 0x10;
constexpr uint8_t kArchive = 0x20;
}  // namespace attribute

enum class SeekOrigin : uint8_t { kStart = 0, kCurrent = 1, kEnd = 2 };

struct DosVersion {
  uint8_t major = 6;
  uint8_t minor = 22;
};

class Dos {
 public:
  virtual ~Dos() = default;

  [[nodiscard]] virtual uint16_t Create(std::string_view path, uint8_t attributes,
                                        DosHandle& handle) = 0;  // 3Ch
  [[nodiscard]] virtual uint16_t Open(std::string_view path, uint8_t mode,
                                      DosHandle& handle) = 0;  // 3Dh
  [[nodiscard]] virtual uint16_t Close(DosHandle handle) = 0;  // 3Eh
  [[nodiscard]] virtual uint16_t Read(DosHandle handle, void* buffer, uint16_t count,
                                      uint16_t& done) = 0;  // 3Fh
  [[nodiscard]] virtual uint16_t Write(
      DosHandle handle, const void* buffer, uint16_t count,
      uint16_t& done) = 0;  // 40h; a count of 0 truncates at the pointer
  [[nodiscard]] virtual uint16_t Seek(DosHandle handle, int32_t offset, SeekOrigin origin,
                                      uint32_t& position) = 0;                            // 42h
  [[nodiscard]] virtual uint16_t Delete(std::string_view path) = 0;                       // 41h
  [[nodiscard]] virtual uint16_t Rename(std::string_view from, std::string_view to) = 0;  // 56h
  [[nodiscard]] virtual uint16_t GetAttributes(std::string_view path,
                                               uint8_t& attributes) = 0;  // 43h
  [[nodiscard]] virtual uint16_t MakeDir(std::string_view path) = 0;      // 39h
  [[nodiscard]] virtual uint16_t ChangeDir(std::string_view path) = 0;    // 3Bh
  // 47h: the current directory of a drive (0 the current one, 1 A:, ...), without the drive
  // and without a leading backslash ("SRV\GAME"), upper case.
  [[nodiscard]] virtual uint16_t GetCurrentDir(uint8_t drive, std::string& path) = 0;
  virtual uint8_t CurrentDrive() = 0;                                 // 19h: 0 A:, 2 C:, ...
  [[nodiscard]] virtual uint16_t SetCurrentDrive(uint8_t drive) = 0;  // 0Eh
  virtual DosVersion Version() = 0;                                   // 30h
  // The running program's full path in DOS form with its DOS name ("C:\SRV\GAME\DOCKLOG.EXE").
  virtual std::string ProgramPath() = 0;

  // Not DOS's: makes the program a DOS path names ("C:\SRV\GAME\DOCKLOG.EXE") runnable there,
  // as copying it there did on a PC: on Linux a link to the executable that the name stands for
  // (docklog for DOCKLOG.EXE), found beside the running program. A path that names a file already
  // is left as it is. linux_path is where the path lands, target what it runs.
  [[nodiscard]] virtual uint16_t ProvideProgram(std::string_view path, std::string& linux_path,
                                                std::string& target) {
    (void)path;
    linux_path.clear();
    target.clear();
    return dos_error::kInvalidFunction;
  }
  // After an open, rename or delete answered 5 (access denied): whether another node's open
  // that refused it still holds the file, so that a retry tries again as soon as it has let
  // go. One look, no wait; false where it cannot tell.
  virtual bool RefusalStands() { return false; }
  // The retry around such an operation has ended: another node's open need no longer wait
  // its turn behind this one.
  virtual void StopWaiting() {}
  // The longest wait between two such looks: each is a lock call, a round trip to the servers
  // on a network filesystem.
  virtual uint32_t LongestReleaseLookMs() { return 100; }

  // 5Bh: creates a file only when it is not there yet; 80 when it is.
  [[nodiscard]] virtual uint16_t CreateNew(std::string_view path, uint8_t attributes,
                                           DosHandle& handle) {
    uint8_t existing = 0;
    if (GetAttributes(path, existing) == dos_error::kOk) return dos_error::kFileExists;
    return Create(path, attributes, handle);
  }
};

}  // namespace pc
