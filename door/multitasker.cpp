// Without a multitasker in the machine every check answers "absent". Without an answer, DOS 5 to
// 9 counts as Windows and 10 to 29 as OS/2; a release call that nobody answers costs nothing.
#include "door/multitasker.h"

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/multitasker.h"

namespace dl {

namespace {

// The DESQview check leaves AL at this value when DESQview is absent.
constexpr uint8_t kNoDesqview = 0xFF;
constexpr uint8_t kFirstWindowsDos = 5;
constexpr uint8_t kLastWindowsDos = 9;
constexpr uint8_t kFirstOs2Dos = 10;
constexpr uint8_t kLastOs2Dos = 29;

pc::Multitasker* Host() {
  return pc::TheMachine().multitasker;
}

bool DesqviewAnswers(uint16_t& version) {
  if (Host() == nullptr) return false;
  const pc::DesqviewAnswer answer = Host()->DesqviewCheck();
  version = answer.bx;
  return answer.al != kNoDesqview;
}

bool WindowsAnswers() {
  if (Host() == nullptr) return false;
  // These four answers of the Windows check mean no enhanced-mode Windows; every other value
  // counts as running under it.
  switch (Host()->WindowsCheck()) {
    case 0x00:
    case 0x01:
    case 0x80:
    case 0xFF:
      return false;
    default:
      return true;
  }
}

uint8_t DosMajor() {
  if (pc::TheMachine().dos == nullptr) return 0;
  const uint8_t major = pc::dos().Version().major;
  // When a host is present, its answer replaces the DOS major version. Without DOS the answer is
  // 0, which lies in neither guessing range.
  return Host() != nullptr ? Host()->DosMajorVersion(major) : major;
}

}  // namespace

MultitaskerFlags& Multitasking() {
  static MultitaskerFlags flags;
  return flags;
}

void DetectMultitasker() {
  MultitaskerFlags& flags = Multitasking();
  flags.Os2 = false;
  uint16_t version = 0;
  flags.Desqview = DesqviewAnswers(version);
  // The Windows check runs only when DESQview did not answer.
  if (!flags.Desqview) flags.Windows = WindowsAnswers();
  if (!flags.Desqview && !flags.Windows) {
    // Example: DOS major 7 sets Windows, 20 sets Os2, and 4 or 30 set neither.
    const uint8_t major = DosMajor();
    if (major >= kFirstWindowsDos && major <= kLastWindowsDos) flags.Windows = true;
    if (major >= kFirstOs2Dos && major <= kLastOs2Dos) flags.Os2 = true;
  }
}

uint16_t DetectDesqview() {
  uint16_t version = 0;
  if (!DesqviewAnswers(version)) return 0;
  // Only this call enables the DESQview calls. Without it, ReleaseTimeSlice under DESQview does
  // nothing.
  Multitasking().DesqviewCallsEnabled = true;
  return version;
}

void ReleaseTimeSlice() {
  const MultitaskerFlags& flags = Multitasking();
  pc::Multitasker* host = Host();
  if (host == nullptr) return;
  if (flags.Desqview) {
    if (flags.DesqviewCallsEnabled) {
      // The pause call is bracketed by entering and leaving the DESQview API.
      host->Int15(pc::kDvApiEnter);
      host->Int15(pc::kDvPause);
      host->Int15(pc::kDvApiLeave);
    }
  } else if (flags.Os2 || flags.Windows) {
    // Windows and OS/2 boxes share the one release call.
    host->Int2F(pc::kReleaseSlice);
  }
}

bool ReleaseIsHeard() {
  const MultitaskerFlags& flags = Multitasking();
  pc::Multitasker* host = Host();
  // A host of kind kNone hears no release, whatever the flags say.
  if (host == nullptr || host->kind() == pc::MultitaskerKind::kNone) return false;
  return flags.Desqview ? flags.DesqviewCallsEnabled : flags.Os2 || flags.Windows;
}

}  // namespace dl
