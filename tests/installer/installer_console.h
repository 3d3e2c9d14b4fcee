// The installer's console for tests: a memory screen, scripted keys that note the cursor at
// each read, and a speaker that keeps its tones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/text_screen_memory.h"
#include "tests/support/scripted_keyboard.h"

namespace dl {

// Keys in order; what the screen showed of the cursor when each was read.
std::string ScreenText(pc::TextScreen& screen);

using testing_support::ScriptedKeyboard;

struct InstallerConsole {
  InstallerConsole();
  InstallerConsole(const InstallerConsole&) = delete;
  InstallerConsole& operator=(const InstallerConsole&) = delete;
  pc::Machine Pieces();
  // The row's characters (1-based), trailing blanks kept.
  std::string Row(int row) const;
  // Every row, joined by line ends.
  std::string Text() const;
  // The screen at every key read and at the end: what the sysop saw, scrolled lines included.
  std::string Shown() const;

  // What the cursor showed when a key was read, one per key read.
  struct Seen {
    int column = 0;
    uint16_t shape = 0;
    uint8_t attr = 0;    // of the cell under the cursor
    std::string screen;  // every row, as it stood
  };

  pc::MemoryTextScreen screen;
  ScriptedKeyboard keys;
  std::vector<Seen> seen;
  pc::RecordingSpeaker speaker;
};

}  // namespace dl
