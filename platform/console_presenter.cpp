#include "platform/console_presenter.h"

#include <cstring>
#include <string>

#include "platform/console_terminal.h"
#include "platform/posix_io.h"
#include "platform/sysop_notes.h"

namespace pc {

void PutSysopNote(uint8_t* memory, const std::string& note) {
  uint8_t* row = memory + (kScreenRows - 1) * kScreenColumns * 2;
  for (int col = 0; col < kScreenColumns; ++col) {
    const size_t at = static_cast<size_t>(col);
    row[col * 2] = at < note.size() ? static_cast<uint8_t>(note[at]) : ' ';
    row[col * 2 + 1] = kSysopNoteAttribute;
  }
}

void ConsolePresenter::Draw(const uint8_t* memory, int cursor_col, int cursor_row,
                            uint16_t cursor_shape, uint16_t font_height) {
  last_draw_ms_ = MonotonicMs();
  SendUnsent();
  // The renderer's last frame is what the terminal shows once it has taken the unsent bytes;
  // the next frame is drawn from there, with the screen as it is by then.
  if (!unsent_.empty()) return;
  FollowTerminalSize();
  unsent_ =
      renderer_.Render(WithSysopNote(memory), cursor_col, cursor_row, cursor_shape, font_height);
  SendUnsent();
}

void ConsolePresenter::FollowTerminalSize() {
  const bool resized = TakeConsoleResized();
  if (size_known_ && !resized) return;
  size_known_ = true;
  renderer_.SetTerminalRows(TerminalRows(out_.fd()));
  // The terminal may have moved or cut what it showed: nothing of it is taken as drawn.
  if (resized) renderer_.Invalidate();
}

const uint8_t* ConsolePresenter::WithSysopNote(const uint8_t* memory) {
  if (const size_t count = SysopNoteCount(); count != notes_seen_) {
    notes_seen_ = count;
    note_ = " " + SysopNotes().back();
    note_until_ms_ = last_draw_ms_ + kSysopNoteShownMs;
  }
  if (note_.empty() || last_draw_ms_ >= note_until_ms_) return memory;
  std::memcpy(noted_.data(), memory, kScreenBytes);
  PutSysopNote(noted_.data(), note_);
  return noted_.data();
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
