// A note to whoever watches the local screen while the machine waits for something outside the
// programs (a caller to dial in): one line on the text screen, taken away again afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text_screen.h"

namespace pc {

// Writes the text and a line end at the cursor of the installed screen and shows it at once;
// the destructor puts the screen, cursor and colours back exactly as the programs left them.
class ScreenNote {
 public:
  explicit ScreenNote(std::string_view text);
  ~ScreenNote();
  ScreenNote(const ScreenNote&) = delete;
  ScreenNote& operator=(const ScreenNote&) = delete;

 private:
  TextScreen* screen_ = nullptr;
  std::array<uint8_t, kScreenBytes> memory_{};
  int x_ = 1;
  int y_ = 1;
  uint8_t attr_ = 0;
};

}  // namespace pc
