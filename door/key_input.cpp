#include "door/key_input.h"

#include "comm/port_layer.h"
#include "door/multitasker.h"
#include "door/output.h"
#include "door/quiet_passes.h"
#include "door/session_info.h"
#include "door/status_line.h"
#include "door/sysop_keys.h"
#include "door/watchdog.h"
#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "util/clock_time.h"

namespace dl {

namespace {

constexpr int kInactivityLimit = 3;  // changes of the clock's minute in one wait
constexpr uint64_t kMsPerMinute = 60000;
constexpr uint64_t kSequenceWaitMs = 20;  // lets the rest of an escape sequence arrive

// A local extended key: the cursor and editing keys get the caller's codes, the rest stay
// scan codes.
uint8_t TranslateScan(uint8_t scan) {
  switch (scan) {
    case pc::scan::kUp:
      return kKeyUp;
    case pc::scan::kDown:
      return kKeyDown;
    case pc::scan::kRight:
      return kKeyRight;
    case pc::scan::kLeft:
      return kKeyLeft;
    case pc::scan::kInsert:
      return kKeyInsert;
    case pc::scan::kHome:
      return kKeyHome;
    case pc::scan::kPgUp:
      return kKeyPageUp;
    case pc::scan::kDelete:
      return kKeyDelete;
    case pc::scan::kEnd:
      return kKeyEnd;
    case pc::scan::kPgDn:
      return kKeyPageDown;
    default:
      return scan;
  }
}

bool IsCursorKey(uint8_t key) {
  return key == kKeyUp || key == kKeyDown || key == kKeyRight || key == kKeyLeft;
}

uint8_t ReadLocalKey() {
  const pc::KeyEvent event = pc::keyboard().ReadKey();
  if (event.ch != 0) return event.ch;
  // A prefix without a second code is no key.
  if (event.scan == 0) return 0;
  const uint8_t key = TranslateScan(event.scan);
  if (event.scan == pc::scan::kInsert) return key;  // Alt-T has scan code 20 as well
  // A sysop action took time too: the clock is brought up to date after it as well.
  const bool consumed = !IsCursorKey(key) && DispatchSysopKey(key);
  if (StatusLine().RefreshStatusOnKey) UpdateStatusLine();
  return consumed ? 0 : key;
}

void CheckCarrier() {
  if (!Session().Local && !CarrierPresent()) EndForCarrierLoss();
}

// When a key wait begun now ends for inactivity: at the limit's change of the clock's minute,
// counted on the monotonic clock so that setting the clock neither ends a wait early nor
// stretches it.
uint64_t InactivityEndMs() {
  const pc::DosTime time = pc::clock().Time();
  const uint64_t into_minute_ms = time.second * uint64_t{1000} + time.hundredths * uint64_t{10};
  return pc::clock().MonotonicMs() + kMsPerMinute - into_minute_ms +
         (kInactivityLimit - 1) * kMsPerMinute;
}

}  // namespace

InputState& DoorInput() {
  static InputState state;
  return state;
}

uint8_t AcceptKey(uint8_t key) {
  switch (key) {
    case 0:
    case kKeyRight:
    case kKeyUp:
    case kKeyBackspace:
    case kKeyEnter:
    case pc::ascii::kCtrlN:
    case kKeyLeft:
    case kKeyInsert:
    case kKeyDown:
      return key;
    default:
      return key >= kKeyEsc && key <= kKeyPageDown ? key : kKeyRefused;
  }
}

uint8_t WaitRawKey() {
  UpdateStatusLine();
  uint8_t minute = pc::clock().Time().minute;
  const uint64_t inactive_at = InactivityEndMs();
  InputState& input = DoorInput();
  input.LastKeyRemote = false;
  int passes = 0;
  QuietPasses quiet;
  for (;;) {
    if (pc::clock().MonotonicMs() >= inactive_at) EndForInactivity();
    minute = pc::clock().Time().minute;
    CheckCarrier();
    if (passes % kPassesPerRelease == kPassesPerRelease - 1) ReleaseTimeSlice();
    if (Session().StatusLineOn) {
      ++passes;
      if (passes == 1) {
        UpdateStatusLine();
        quiet.StatusLineDrawn();
      }
      if (passes > kPassesPerStatusLine) passes = 0;
    }
    uint8_t key = 0;
    // The sysop's key goes first; the caller's byte then stays on the line for the next pass
    // rather than being read and lost under it.
    if (pc::keyboard().KeyWaiting()) {
      key = ReadLocalKey();
      input.LastKeyRemote = false;
    } else if (!Session().Local && RemoteKey(key)) {
      input.LastKeyRemote = true;
      // Today's telnet and ssh clients send DEL for Backspace; ANSI-BBS terminals send BS.
      if (key == pc::ascii::kDelete) key = kKeyBackspace;
    }
    key = AcceptKey(key);
    if (key != 0) {
      pc::NoteActivity();
      return key;
    }
    pc::DueAt(inactive_at);
    passes = quiet.SleepThrough(passes, minute);
  }
}

bool KeyWaiting() {
  CheckCarrier();
  CheckMinutesOnKeyWaiting();
  if (!Session().Local && ByteWaiting()) return true;
  return pc::keyboard().KeyWaiting();
}

uint8_t GetKey() {
  DoorOutput().LinesSincePause = 1;
  InputState& input = DoorInput();
  for (;;) {
    if (input.PushedBackKey != 0) {
      const uint8_t key = input.PushedBackKey;
      input.PushedBackKey = 0;
      return key;
    }
    const uint8_t key = WaitRawKey();
    if (key == pc::ascii::kCtrlN) continue;
    WaitMilliseconds(kSequenceWaitMs);
    if (key != kKeyEsc || !KeyWaiting()) return key;
    const uint8_t second = WaitRawKey();
    if (second != '[') {
      input.PushedBackKey = second;
      return kKeyEsc;
    }
    uint8_t final = WaitRawKey();
    // A numbered sequence (ESC [ 2 ~) has one more character; it is read and dropped below.
    if (final >= '1' && final <= '9' && KeyWaiting()) final = WaitRawKey();
    switch (final) {
      case 'A':
        return kKeyUp;
      case 'B':
        return kKeyDown;
      case 'C':
        return kKeyRight;
      case 'D':
        return kKeyLeft;
      default:
        break;
    }
  }
}

}  // namespace dl
