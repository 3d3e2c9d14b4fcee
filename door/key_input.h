// Keys from the caller and the local keyboard: the wait loop that also runs the watchdog, the
// status line, the sysop's hot keys and the time-slice release, and the single key on top of it.
#pragma once

#include <cstdint>

#include "platform/ascii.h"
#include "util/counted_string.h"

namespace dl {

// Key codes of the cursor and editing keys, the same from the caller and the local keyboard.
constexpr uint8_t kKeyUp = pc::ascii::kCtrlE;
constexpr uint8_t kKeyDown = pc::ascii::kCtrlX;
constexpr uint8_t kKeyRight = pc::ascii::kCtrlD;
constexpr uint8_t kKeyLeft = pc::ascii::kCtrlS;
constexpr uint8_t kKeyInsert = pc::ascii::kCtrlT;
constexpr uint8_t kKeyHome = 134;
constexpr uint8_t kKeyPageUp = 135;
constexpr uint8_t kKeyDelete = 136;
constexpr uint8_t kKeyEnd = 137;
constexpr uint8_t kKeyPageDown = 138;
constexpr uint8_t kKeyBackspace = pc::ascii::kBackspace;
constexpr uint8_t kKeyEnter = pc::ascii::kCarriageReturn;
constexpr uint8_t kKeyEsc = pc::ascii::kEscape;
constexpr uint8_t kKeyRefused = '.';  // what a key outside the accepted set becomes

struct InputState {
  uint8_t PushedBackKey = 0;  // read ahead after an ESC that began no cursor sequence
  Text StackedCommands;       // what is left of a typed line of ;-separated answers
  bool StackingOn = false;    // start-up turns it on
  bool LastKeyRemote = false;
};

InputState& DoorInput();

// The acceptance rule: 0 stays "no key", control codes without a use and codes above 138 become
// a full stop, the rest pass.
uint8_t AcceptKey(uint8_t key);

// Waits for a key from either side; never answers 0. The watchdog may end the run meanwhile.
uint8_t WaitRawKey();
// A byte from the caller or a local key is waiting. Also checks the carrier.
bool KeyWaiting();
// One key, the caller's cursor sequences translated. Resets the line count of the pause.
uint8_t GetKey();

}  // namespace dl
