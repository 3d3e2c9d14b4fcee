// The PC's text screen read back as the tests compare it.
#pragma once

#include <string>

#include "platform/text_screen_memory.h"

namespace testing_support {

// The characters of a row (1-based), its trailing blanks dropped.
inline std::string ScreenRow(const pc::MemoryTextScreen& screen, int row) {
  std::string text;
  for (int col = 1; col <= pc::kScreenColumns; ++col) {
    text += static_cast<char>(screen.CharAt(col, row));
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace testing_support
