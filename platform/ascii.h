// The ASCII control characters that the PC's screen, its keyboard, the terminals and the programs
// give a meaning to. The control letters are the keys a caller's terminal sends for them.
#pragma once

#include <cstdint>

namespace pc::ascii {

constexpr uint8_t kCtrlD = 0x04;           // the door's cursor right
constexpr uint8_t kCtrlE = 0x05;           // the door's cursor up
constexpr uint8_t kBell = 0x07;            // BEL
constexpr uint8_t kBackspace = 0x08;       // BS
constexpr uint8_t kTab = 0x09;             // HT
constexpr uint8_t kLineFeed = 0x0A;        // LF
constexpr uint8_t kFormFeed = 0x0C;        // FF: clears an ANSI-BBS screen
constexpr uint8_t kCarriageReturn = 0x0D;  // CR: the Enter key
constexpr uint8_t kCtrlN = 0x0E;
constexpr uint8_t kCtrlS = 0x13;   // the door's cursor left
constexpr uint8_t kCtrlT = 0x14;   // the door's Insert
constexpr uint8_t kCtrlX = 0x18;   // the door's cursor down
constexpr uint8_t kEscape = 0x1B;  // ESC: starts a terminal's sequences
constexpr uint8_t kDelete = 0x7F;  // DEL: the Backspace of VT-family terminals

}  // namespace pc::ascii
