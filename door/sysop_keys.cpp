/*
 * Maps the sysop's Alt-letter keys to actions through a table of slots indexed from 'A', each
 * holding a name and an action. InitSysopKeys fills four of them, and the help screen reads the
 * same table to list the names. DispatchSysopKey turns a keyboard scan code into a letter by way
 * of the keyboard's letter rows, then runs that slot's action if one is set.
 */
#include "door/sysop_keys.h"

#include <array>
#include <string_view>

#include "door/sysop_chat.h"
#include "door/sysop_help.h"
#include "door/sysop_info.h"
#include "platform/halt.h"

namespace dl {

namespace {

// The letter rows of the keyboard and the scan code of each row's first key.
struct LetterRow {
  uint8_t first_scan;
  std::string_view letters;
};
// Scan codes run along each row: 16 is Q and 17 is W, 30 is A, and 44 is Z, up to 50 for M.
constexpr std::array<LetterRow, 3> kLetterRows = {{
    {16, "QWERTYUIOP"},
    {30, "ASDFGHJKL"},
    {44, "ZXCVBNM"},
}};
constexpr uint8_t kLastLetterScan = 50;
constexpr uint8_t kSkippedScan = 27;

std::array<SysopKeySlot, kSysopKeySlots>& Table() {
  static std::array<SysopKeySlot, kSysopKeySlots> table;
  return table;
}

void Register(char letter, std::string_view name, SysopAction action) {
  SysopKeySlot& slot = Table()[letter - 'A'];
  slot.name = name;
  slot.action = action;
}

}  // namespace

void InitSysopKeys() {
  // Filling every slot with an empty one first means a repeated call leaves exactly these four
  // keys.
  Table().fill(SysopKeySlot{});
  Register('I', "System Info", SystemInfoWindow);
  Register('C', "Forced Chat", SysopChat);
  Register('H', "Help", HotKeyHelp);
  Register('T', "Twit", KickCaller);
}

void ClearSysopKeysForTests() {
  Table().fill(SysopKeySlot{});
}

const SysopKeySlot& SysopKey(char letter) {
  return Table()[letter - 'A'];
}

char ScanLetter(uint8_t scan) {
  for (const LetterRow& row : kLetterRows) {
    // The size_t subtraction happens only once scan is at least first_scan, so it never wraps;
    // scan 31 gives index 1 of the middle row, 'S'.
    if (scan >= row.first_scan && size_t{scan} - row.first_scan < row.letters.size()) {
      return row.letters[scan - row.first_scan];
    }
  }
  return 0;
}

bool DispatchSysopKey(uint8_t scan) {
  if (scan == kSkippedScan || scan > kLastLetterScan) return false;
  const char letter = ScanLetter(scan);
  if (letter == 0) return false;
  const SysopKeySlot& slot = SysopKey(letter);
  // A letter with no action, such as Alt-A, answers false.
  if (slot.action == nullptr) return false;
  slot.action();
  return true;
}

void KickCaller() {
  // Ends the program at once with exit code 0.
  pc::Halt(0);
}

}  // namespace dl
