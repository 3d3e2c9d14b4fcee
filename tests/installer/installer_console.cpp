/*
 * Builds the installer's test console from a memory screen, scripted keys and a recording speaker,
 * which Pieces lends to the code under test as a Machine. Every key read snapshots the cursor's
 * column, shape and cell attribute, along with the whole screen. Shown joins those snapshots and
 * the final screen, so text later scrolled away is still seen.
 */
#include "tests/installer/installer_console.h"

#include "tests/support/screen_rows.h"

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

InstallerConsole::InstallerConsole() {
  keys.OnRead([this] {
    const pc::Window window = screen.GetWindow();
    // WhereX and WhereY count from 1 inside the window, so adding the window's corner less one
    // gives the screen position: left 3 and WhereX 2 give column 4.
    const int col = window.left + screen.WhereX() - 1;
    const int row = window.top + screen.WhereY() - 1;
    seen.push_back(
        Seen{screen.WhereX(), screen.CursorShape(), screen.AttrAt(col, row), ScreenText(screen)});
  });
}

pc::Machine InstallerConsole::Pieces() {
  pc::Machine machine;
  machine.screen = &screen;
  machine.keyboard = &keys;
  machine.speaker = &speaker;
  return machine;
}

std::string InstallerConsole::Row(int row) const {
  return testing_support::ScreenCells(screen, row);
}

std::string InstallerConsole::Text() const {
  std::string text;
  for (int row = 1; row <= pc::kScreenRows; ++row) text += Row(row) + "\n";
  return text;
}

std::string InstallerConsole::Shown() const {
  std::string all;
  for (const Seen& at_read : seen) all += at_read.screen;
  return all + Text();
}

}  // namespace dl
