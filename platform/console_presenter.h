// Draws the text screen on the console terminal: what changed, at the idle pauses and at most
// every few milliseconds while output goes on. It never waits for the terminal: a frame the
// terminal has not taken yet is finished first, and then the latest screen is drawn, so a
// terminal that stops reading holds up nobody and catches up when it reads again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/console_render.h"
#include "platform/nonblocking_writer.h"
#include "platform/text_screen_memory.h"

namespace pc {

// While the program writes, the terminal is brought up to date this often.
constexpr uint64_t kDrawEveryMs = 20;
// A note to the sysop (sysop_notes.h) stands over the status line this long.
constexpr uint64_t kSysopNoteShownMs = 15000;
// White on red: the note is no part of the door's screen.
constexpr uint8_t kSysopNoteAttribute = 0x4F;

// The screen with the sysop's note written over its last row, cut to the row's width.
void PutSysopNote(uint8_t* memory, const std::string& note);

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

  // The terminal's size as last read; a resize draws everything again for the new size.
  void FollowTerminalSize();
  // The screen to draw: the programs' own, or a copy with the newest note over its last row.
  const uint8_t* WithSysopNote(const uint8_t* memory);

  NonBlockingWriter& out_;
  ConsoleRenderer renderer_;
  bool size_known_ = false;
  size_t notes_seen_ = 0;
  std::string note_;
  uint64_t note_until_ms_ = 0;
  std::array<uint8_t, kScreenBytes> noted_{};
  std::string unsent_;  // the part of the last frame the terminal has not taken
  uint64_t last_draw_ms_ = 0;
};

}  // namespace pc
