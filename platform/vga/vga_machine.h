// The scroller's PC: the real clock, a VGA shown in a window when there is a display, else on the
// terminal in 24-bit colour, the text screen, and the keyboard of both.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"
#include "platform/vga/vga.h"
#include "platform/vga/vga_keyboard.h"
#include "platform/vga/vga_png.h"
#include "platform/vga/vga_terminal.h"
#include "platform/vga/vga_window.h"

namespace pc {

constexpr uint64_t kDefaultSnapshotFrame = 200;

// The real idle call, and the VGA's presenters brought up to date whenever the program waits.
class VgaIdle final : public Idle {
 public:
  // Frames come 70 times a second: every pause stays short.
  explicit VgaIdle(Vga& vga) : vga_(vga) { real_.set_long_sleep_ms(1); }
  void Pause() override;
  void NotePoll() override;
  void NoteActivity() override { polls_ = 0; }

 private:
  Vga& vga_;
  RealIdle real_;
  uint32_t polls_ = 0;
};

// PC_VGA_SNAPSHOT names a PNG file that gets frame PC_VGA_SNAPSHOT_FRAME (default 200) of mode
// 13h, counted in the program's waits for the retrace. Without a terminal the last text screen
// goes to standard output as plain lines at the end. A display on which no window opens is said
// on standard error at the end, once; the picture goes to the terminal then.
class VgaMachine {
 public:
  VgaMachine();
  ~VgaMachine();
  VgaMachine(const VgaMachine&) = delete;
  VgaMachine& operator=(const VgaMachine&) = delete;

  // Shows the last picture and gives the terminal back; runs on every way out.
  void Close();

 private:
  RealClock clock_;
  Vga vga_;
  VgaIdle idle_{vga_};
  MemoryTextScreen screen_;
  std::unique_ptr<VgaWindow> window_;
  std::unique_ptr<TerminalVgaPresenter> terminal_;
  std::unique_ptr<PngSnapshotPresenter> snapshot_;
  std::unique_ptr<VgaKeyboard> keyboard_;
  Machine machine_;
  std::unique_ptr<MachineScope> scope_;
  std::string no_window_reason_;  // a display was named but no window opened on it
  bool raw_terminal_ = false;
  bool closed_ = false;
};

}  // namespace pc
