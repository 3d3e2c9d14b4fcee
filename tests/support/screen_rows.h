// The PC's text screen read back as the tests compare it.
#pragma once

#include <string>

#include "platform/text_screen_memory.h"

namespace testing_support {

// The characters of a row (1-based) from column from to column to, blanks kept.
inline std::string ScreenCells(const pc::MemoryTextScreen& screen, int row, int from = 1,
                               int to = pc::kScreenColumns) {
  std::string text;
  for (int col = from; col <= to; ++col) text += static_cast<char>(screen.CharAt(col, row));
  return text;
}

// The characters of a row (1-based) from a column on, its trailing blanks (and never-written
// NULs) dropped.
inline std::string ScreenRow(const pc::MemoryTextScreen& screen, int row, int from = 1) {
  std::string text = ScreenCells(screen, row, from);
  text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
  return text;
}

}  // namespace testing_support
