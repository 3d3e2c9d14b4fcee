// The sysop's Alt-letter hot keys on the local keyboard: a table of 26 letter slots, the letter
// of a scan code, and the "Twit" key that throws the caller out.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

using SysopAction = void (*)();

struct SysopKeySlot {
  SysopAction action = nullptr;
  std::string name;  // empty: none
};

constexpr int kSysopKeySlots = 26;

// Empties the table and fills the four keys: I, C, H and T.
void InitSysopKeys();
// The slot of a letter A to Z.
const SysopKeySlot& SysopKey(char letter);
// The table empty, as at load (a part of ResetDoorStateForTests).
void ClearSysopKeysForTests();

// The letter of a PC keyboard scan code (set 1), 0 for a key without one.
char ScanLetter(uint8_t scan);

// Runs the action of a local extended key, if it has one; answers whether an action ran.
bool DispatchSysopKey(uint8_t scan);

// The "Twit" key: the run ends at once; the exit procedures save the player.
[[noreturn]] void KickCaller();

}  // namespace dl
