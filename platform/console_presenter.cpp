#include "platform/console_presenter.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace pc {

namespace {
uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

void ConsolePresenter::Draw(const uint8_t* memory, int cursor_col, int cursor_row,
                            uint16_t cursor_shape, uint16_t font_height) {
  last_draw_ms_ = NowMs();
  const std::string out =
      renderer_.Render(memory, cursor_col, cursor_row, cursor_shape, font_height);
  if (out.empty()) return;
  const char* data = out.data();
  size_t size = out.size();
  while (size > 0) {
    const ssize_t n = write(out_fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; the screen lives on in memory
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool ConsolePresenter::WantsDrawAfterOutput() {
  return NowMs() - last_draw_ms_ >= kDrawEveryMs;
}

}  // namespace pc
