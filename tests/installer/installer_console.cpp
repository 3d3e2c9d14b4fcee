#include "tests/installer/installer_console.h"

#include <stdexcept>

namespace dl {

std::string ScreenText(pc::TextScreen& screen) {
  std::string text;
  const uint8_t* memory = screen.Memory();
  for (int row = 0; row < pc::kScreenRows; ++row) {
    for (int col = 0; col < pc::kScreenColumns; ++col) {
      text += static_cast<char>(memory[pc::CellOffset(col + 1, row + 1)]);
    }
    text += '\n';
  }
  return text;
}

ScriptedKeys& ScriptedKeys::Type(std::string_view text) {
  for (char c : text) keys_.push_back(pc::KeyEvent{static_cast<uint8_t>(c), 0});
  return *this;
}

ScriptedKeys& ScriptedKeys::Extended(uint8_t scan) {
  keys_.push_back(pc::KeyEvent{0, scan});
  return *this;
}

pc::KeyEvent ScriptedKeys::ReadKey() {
  const pc::Window window = screen_.GetWindow();
  const int col = window.left + screen_.WhereX() - 1;
  const int row = window.top + screen_.WhereY() - 1;
  const uint8_t attr = screen_.Memory()[pc::CellOffset(col, row) + 1];
  seen_.push_back(Seen{screen_.WhereX(), screen_.CursorShape(), attr, ScreenText(screen_)});
  // A script that runs out would otherwise wait for ever in a choice.
  if (keys_.empty()) throw std::runtime_error("the installer read more keys than the script holds");
  const pc::KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

InstallerConsole::InstallerConsole() = default;

pc::Machine InstallerConsole::Pieces() {
  pc::Machine machine;
  machine.screen = &screen;
  machine.keyboard = &keys;
  machine.speaker = &speaker;
  return machine;
}

std::string InstallerConsole::Row(int row) const {
  std::string text;
  for (int col = 1; col <= pc::kScreenColumns; ++col) {
    text += static_cast<char>(screen.CharAt(col, row));
  }
  return text;
}

std::string InstallerConsole::Text() const {
  std::string text;
  for (int row = 1; row <= pc::kScreenRows; ++row) text += Row(row) + "\n";
  return text;
}

std::string InstallerConsole::Shown() const {
  std::string all;
  for (const ScriptedKeys::Seen& seen : keys.seen()) all += seen.screen;
  return all + Text();
}

}  // namespace dl
