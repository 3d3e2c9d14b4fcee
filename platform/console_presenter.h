// Draws the text screen on the console terminal: what changed, at the idle pauses and at most
// every few milliseconds while output goes on.
#pragma once

#include <cstdint>

#include "platform/console_render.h"
#include "platform/text_screen_memory.h"

namespace pc {

// While the program writes, the terminal is brought up to date this often.
constexpr uint64_t kDrawEveryMs = 20;

class ConsolePresenter final : public ScreenPresenter {
 public:
  explicit ConsolePresenter(int out_fd) : out_fd_(out_fd) {}

  void Draw(const uint8_t* memory, int cursor_col, int cursor_row, uint16_t cursor_shape,
            uint16_t font_height) override;
  bool WantsDrawAfterOutput() override;

 private:
  int out_fd_;
  ConsoleRenderer renderer_;
  uint64_t last_draw_ms_ = 0;
};

}  // namespace pc
