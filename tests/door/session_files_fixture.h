// A temporary game directory with the program in it, a headless local screen and halts that
// throw: the ground for the tests of start-up's file readers.
#pragma once

#include <string>
#include <vector>

#include "door/ansi_colour.h"
#include "door/command_line.h"
#include "door/door_state.h"
#include "door/key_input.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/status_line.h"
#include "platform/halt.h"
#include "platform/text_screen_memory.h"
#include "session_test_machine.h"
#include "tests/support/screen_rows.h"
#include "tests/support/temp_game_dir.h"

namespace dl {

class SessionFiles {
 public:
  SessionFiles() : game_(pc::Machine{.screen = &screen_}) {
    pc::ClearExitProcsForTests();
    ResetDoorStateForTests();
    ProgramName() = "DOCKLOG.EXE";
  }
  ~SessionFiles() {
    // start-up leaves the door's state switched on; the next test finds it as at load
    ResetDoorStateForTests();
  }

  void Write(std::string_view name, std::string_view bytes) { game_.WriteFile(name, bytes); }
  void Args(std::vector<std::string> args) { SetProgramArguments(std::move(args)); }

  // The first rows of the local screen side by side, so that a line wrapped at column 80 reads
  // whole; trailing blanks removed.
  std::string Rows(int count) {
    std::string text;
    const uint8_t* memory = screen_.Memory();
    for (int i = 0; i < count * pc::kScreenColumns; ++i)
      text.push_back(static_cast<char>(memory[2 * i]));
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  std::string Row(int row) { return testing_support::ScreenRow(screen_, row); }

  uint8_t AttrAt(int col, int row) { return screen_.AttrAt(col, row); }

  pc::TempGameDir& game() { return game_; }
  pc::MemoryTextScreen& screen() { return screen_; }

 private:
  pc::MemoryTextScreen screen_;
  pc::TempGameDir game_;
};

// Sixteen lines of the host game's own, then the given lines 17 onwards, each with CR LF.
inline std::string HostSessionText(std::initializer_list<std::string> numbered) {
  std::string text;
  for (int i = 1; i <= 16; ++i) text += "line " + std::to_string(i) + "\r\n";
  for (const std::string& line : numbered) text += line + "\r\n";
  return text;
}

}  // namespace dl
