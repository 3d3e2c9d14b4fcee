// Draws the text screen on the console terminal: what changed, at the idle pauses and at most
// every few milliseconds while output goes on. It never waits for the terminal: a frame the
// terminal has not taken yet is finished first, and then the latest screen is drawn, so a
// terminal that stops reading holds up nobody and catches up when it reads again.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console_render.h"
#include "platform/nonblocking_writer.h"
#include "platform/text_screen_memory.h"

namespace pc {

// While the program writes, the terminal is brought up to date this often.
constexpr uint64_t kDrawEveryMs = 20;

class ConsolePresenter final : public ScreenPresenter {
 public:
  explicit ConsolePresenter(NonBlockingWriter& out) : out_(out) {}

  void Draw(const uint8_t* memory, int cursor_col, int cursor_row, uint16_t cursor_shape,
            uint16_t font_height) override;
  bool WantsDrawAfterOutput() override;
  // At the end: gives the terminal up to wait_ms to take the rest of the last frame.
  void Finish(int wait_ms);
  size_t unsent() const { return unsent_.size(); }

 private:
  void SendUnsent();

  NonBlockingWriter& out_;
  ConsoleRenderer renderer_;
  std::string unsent_;  // the part of the last frame the terminal has not taken
  uint64_t last_draw_ms_ = 0;
};

}  // namespace pc
