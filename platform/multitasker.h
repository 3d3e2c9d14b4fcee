// The multitaskers a DOS program can find itself under, as their interrupt calls answer: the
// DESQview check and API (INT 21h 2B01h, INT 15h), the Windows enhanced-mode check and the
// time-slice release of the multiplex interrupt (INT 2Fh 1600h, 1680h). PC_MULTITASKER chooses.
#pragma once

#include <cstdint>

namespace pc {

enum class MultitaskerKind : uint8_t { kNone, kDesqview, kWindows, kOs2 };

// "none", "desqview", "windows" or "os2", any case; anything else (or nothing) is none.
MultitaskerKind MultitaskerFromName(const char* name);

// What DESQview's installation check leaves in AL and BX.
struct DesqviewAnswer {
  uint8_t al = 0xFF;  // FFh: no DESQview
  uint16_t bx = 0;    // the version when present
};

constexpr uint16_t kDesqviewVersion = 0x0240;  // DESQview 2.64 answers 0240h
constexpr uint8_t kWindowsEnhancedMajor = 3;   // AL of 1600h under Windows 3.x enhanced mode
constexpr uint8_t kOs2DosBoxMajor = 20;        // DOS major version in an OS/2 2.x DOS box

// INT 15h DESQview API calls and the INT 2Fh release call.
constexpr uint16_t kDvApiEnter = 0x101A;
constexpr uint16_t kDvPause = 0x1000;
constexpr uint16_t kDvApiLeave = 0x1025;
constexpr uint16_t kReleaseSlice = 0x1680;

class Multitasker {
 public:
  explicit Multitasker(MultitaskerKind kind) : kind_(kind) {}
  MultitaskerKind kind() const { return kind_; }

  // INT 21h AX=2B01h CX=4445h DX=5351h (a set-date call with a date that DOS refuses).
  DesqviewAnswer DesqviewCheck() const;
  // INT 2Fh AX=1600h: AL.
  uint8_t WindowsCheck() const;
  // The major version INT 21h 30h gives under this host: an OS/2 DOS box reports its own.
  uint8_t DosMajorVersion(uint8_t dos_major) const;
  // INT 15h with AX: the DESQview API. A pause inside the API gives the processor away.
  void Int15(uint16_t ax);
  // INT 2Fh with AX: 1680h gives the processor away where the host offers it; AL 0 then,
  // unchanged (80h) where nobody answers.
  uint8_t Int2F(uint16_t ax);

  // What was given away, for tests and the benchmark.
  uint64_t desqview_pauses() const { return desqview_pauses_; }
  uint64_t slice_releases() const { return slice_releases_; }
  bool in_desqview_api() const { return in_api_; }

 private:
  void Yield();

  MultitaskerKind kind_;
  bool in_api_ = false;
  uint64_t desqview_pauses_ = 0;
  uint64_t slice_releases_ = 0;
};

}  // namespace pc
