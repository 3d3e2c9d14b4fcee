// Share kinds and the current open mode: how record files are opened beside other nodes,
// the DOS clock in seconds for time-outs, and the last DOS error of the shared text device.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/dos.h"

namespace dl {

// A share kind names the access and sharing of the next record-file open.
using ShareKind = uint8_t;
constexpr ShareKind ReadDenyWrite = 0;    // read only; other openers may not write
constexpr ShareKind WriteDenyAll = 1;     // write only; other openers may neither read nor write
constexpr ShareKind ReadWriteCompat = 2;  // read and write, compatibility sharing (the default)
constexpr ShareKind ReadDenyNone = 3;     // read only; others may read and write
constexpr ShareKind WriteDenyNone = 4;    // write only; others may read and write

// The open mode that starts in force, and that the shared text device puts back.
constexpr uint8_t kDefaultOpenMode = 0x02;

// Sets the current open mode for a kind. DOS before 3.0 knows no sharing bits, so there the
// kind gives its plain access code. Any other kind value leaves the mode as it is.
void SetShareMode(ShareKind kind);

// The access and sharing code that the next record-file open passes to DOS.
uint8_t CurrentOpenMode();

// Opens a record file with the current open mode (DOS function 3Dh).
uint16_t OpenWithShareMode(std::string_view path, pc::DosHandle& handle);

// The DOS error of the last failed open or create of the shared text device.
uint16_t LastDosError();
void SetLastDosError(uint16_t code);

// The default open mode and no error, as at load (a part of ResetGamedataStateForTests).
void ResetShareModeForTests();

// The DOS time of day in seconds, hundredths included: 0 up to below 86400.
double NowSeconds();

// True once at least limit whole seconds have passed since start (a NowSeconds value).
// A start later than now was taken before midnight.
bool TimedOut(double start, int16_t limit);

}  // namespace dl
