#include "platform/console_presenter.h"

#include <string>

#include "platform/posix_io.h"

namespace pc {

void ConsolePresenter::Draw(const uint8_t* memory, int cursor_col, int cursor_row,
                            uint16_t cursor_shape, uint16_t font_height) {
  last_draw_ms_ = MonotonicMs();
  SendUnsent();
  // The renderer's last frame is what the terminal shows once it has taken the unsent bytes;
  // the next frame is drawn from there, with the screen as it is by then.
  if (!unsent_.empty()) return;
  unsent_ = renderer_.Render(memory, cursor_col, cursor_row, cursor_shape, font_height);
  SendUnsent();
}

void ConsolePresenter::SendUnsent() {
  while (!unsent_.empty()) {
    const long put = out_.WriteSome(unsent_.data(), unsent_.size());
    if (put < 0) {
      unsent_.clear();  // the terminal is gone; the screen lives on in memory
      return;
    }
    if (put == 0) return;
    unsent_.erase(0, static_cast<size_t>(put));
  }
}

void ConsolePresenter::Finish(int wait_ms) {
  const uint64_t end = MonotonicMs() + static_cast<uint64_t>(wait_ms);
  SendUnsent();
  while (!unsent_.empty() && MonotonicMs() < end) {
    out_.WaitForRoom(static_cast<int>(end - MonotonicMs()));
    SendUnsent();
  }
}

bool ConsolePresenter::WantsDrawAfterOutput() {
  return MonotonicMs() - last_draw_ms_ >= kDrawEveryMs;
}

}  // namespace pc
