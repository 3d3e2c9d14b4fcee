// The installer's console for tests: a memory screen, scripted keys that note the cursor at
// each read, and a speaker that keeps its tones.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/speaker.h"
#include "platform/text_screen_memory.h"

namespace dl {

// Keys in order; what the screen showed of the cursor when each was read.
std::string ScreenText(pc::TextScreen& screen);

class ScriptedKeys final : public pc::Keyboard {
 public:
  explicit ScriptedKeys(pc::TextScreen& screen) : screen_(screen) {}
  // Plain characters; "\r" is Enter, "\x1b" Esc, "\b" Backspace.
  ScriptedKeys& Type(std::string_view text);
  ScriptedKeys& Extended(uint8_t scan);
  bool KeyWaiting() override { return !keys_.empty(); }
  pc::KeyEvent ReadKey() override;  // throws when the script has run out
  bool empty() const { return keys_.empty(); }

  struct Seen {
    int column = 0;
    uint16_t shape = 0;
    uint8_t attr = 0;    // of the cell under the cursor
    std::string screen;  // every row, as it stood
  };
  const std::vector<Seen>& seen() const { return seen_; }

 private:
  pc::TextScreen& screen_;
  std::deque<pc::KeyEvent> keys_;
  std::vector<Seen> seen_;
};

struct InstallerConsole {
  InstallerConsole();
  pc::Machine Pieces();
  // The row's characters (1-based), trailing blanks kept.
  std::string Row(int row) const;
  // Every row, joined by line ends.
  std::string Text() const;
  // The screen at every key read and at the end: what the sysop saw, scrolled lines included.
  std::string Shown() const;

  pc::MemoryTextScreen screen;
  ScriptedKeys keys{screen};
  pc::RecordingSpeaker speaker;
};

}  // namespace dl
