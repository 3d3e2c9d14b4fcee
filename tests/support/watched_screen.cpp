/*
 * Passes each character on to the memory screen and keeps it in written_, hands finished lines to
 * the sink, and halts once the watched text appears.
 */
#include "tests/support/watched_screen.h"

#include "platform/halt.h"

namespace testing_support {

void WatchedScreen::HaltWhenShown(std::string_view text) {
  halt_on_ = text;
  halt_from_ = written_.size();
}

void WatchedScreen::WriteChar(uint8_t ch) {
  screen_.WriteChar(ch);
  written_ += static_cast<char>(ch);
  if (sink_) {
    if (ch == '\n') {
      sink_(line_);
      line_.clear();
    } else if (ch != '\r') {
      line_ += static_cast<char>(ch);
    }
  }
  // The search starts at halt_from_, so text written before HaltWhenShown never matches; halt_on_
  // is cleared before halting so the halt happens once.
  if (!halt_on_.empty() && written_.find(halt_on_, halt_from_) != std::string::npos) {
    halt_on_.clear();
    pc::Halt(0);
  }
}

}  // namespace testing_support
