/*
 * The constructor saves the screen memory, cursor and attribute, then writes the note; the
 * destructor restores all three. Without an installed screen, both do nothing.
 */
#include "platform/screen_note.h"

#include <algorithm>

#include "platform/machine.h"

namespace pc {

ScreenNote::ScreenNote(std::string_view text) : screen_(TheMachine().screen) {
  if (screen_ == nullptr) return;
  std::copy_n(screen_->Memory(), kScreenBytes, memory_.begin());
  x_ = screen_->WhereX();
  y_ = screen_->WhereY();
  attr_ = screen_->TextAttr();
  for (char c : text) screen_->WriteChar(static_cast<uint8_t>(c));
  // CR LF leaves the cursor at the start of the next line.
  screen_->WriteChar('\r');
  screen_->WriteChar('\n');
  screen_->Present();
}

ScreenNote::~ScreenNote() {
  if (screen_ == nullptr) return;
  std::copy_n(memory_.begin(), kScreenBytes, screen_->Memory());
  screen_->GotoXY(x_, y_);
  screen_->SetTextAttr(attr_);
  screen_->Present();
}

}  // namespace pc
