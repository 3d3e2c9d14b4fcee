/*
 * Maps a host name to a kind, then answers the DESQview, Windows and OS/2 detection calls only for
 * that kind, leaving every other host's call unanswered. Int15 keeps in_api_ set between the
 * DESQview enter and leave calls, so that a pause gives the processor away only inside that pair.
 * Int2F gives it away on the release call under Windows or OS/2. Every yield is counted and then
 * goes to sched_yield.
 */
#include "platform/multitasker.h"

#include <sched.h>

#include <cctype>
#include <string_view>

namespace pc {

namespace {

constexpr uint8_t kNotAnswered = 0x80;
constexpr uint8_t kNoWindows = 0x00;

// Only a is lowercased, so b must already be lowercase; a length mismatch fails at once. For
// example, "OS2" matches "os2", but "os/2" does not.
bool SameName(const char* a, std::string_view b) {
  std::string_view s(a);
  if (s.size() != b.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != b[i]) return false;
  }
  return true;
}

}  // namespace

MultitaskerKind MultitaskerFromName(const char* name) {
  if (name == nullptr) return MultitaskerKind::kNone;
  if (SameName(name, "desqview")) return MultitaskerKind::kDesqview;
  if (SameName(name, "windows")) return MultitaskerKind::kWindows;
  if (SameName(name, "os2")) return MultitaskerKind::kOs2;
  return MultitaskerKind::kNone;
}

DesqviewAnswer Multitasker::DesqviewCheck() const {
  if (kind_ != MultitaskerKind::kDesqview) return DesqviewAnswer{};
  // AL gets the low byte of 0240h, which is 40h, and BX gets the whole version; any other host
  // gets the default answer, AL FFh and BX 0.
  return DesqviewAnswer{static_cast<uint8_t>(kDesqviewVersion & 0xFF), kDesqviewVersion};
}

uint8_t Multitasker::WindowsCheck() const {
  // OS/2 and DESQview leave AL as it was; an absent host leaves 00h.
  return kind_ == MultitaskerKind::kWindows ? kWindowsEnhancedMajor : kNoWindows;
}

uint8_t Multitasker::DosMajorVersion(uint8_t dos_major) const {
  // Only an OS/2 host replaces the major version; every other host passes the given value through.
  return kind_ == MultitaskerKind::kOs2 ? kOs2DosBoxMajor : dos_major;
}

void Multitasker::Int15(uint16_t ax) {
  if (kind_ != MultitaskerKind::kDesqview) return;
  switch (ax) {
    case kDvApiEnter:
      in_api_ = true;
      break;
    case kDvPause:
      // A pause outside the enter/leave pair is neither counted nor yielded.
      if (in_api_) {
        ++desqview_pauses_;
        Yield();
      }
      break;
    case kDvApiLeave:
      in_api_ = false;
      break;
    default:
      break;
  }
}

uint8_t Multitasker::Int2F(uint16_t ax) {
  const bool offered = kind_ == MultitaskerKind::kWindows || kind_ == MultitaskerKind::kOs2;
  // 80h is the value AL already held, so the caller sees the call as unanswered.
  if (ax != kReleaseSlice || !offered) return kNotAnswered;
  ++slice_releases_;
  Yield();
  return 0;
}

void Multitasker::Yield() {
  sched_yield();
}

}  // namespace pc
