#include "platform/vga/vga_machine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/console_render.h"
#include "platform/console_terminal.h"
#include "platform/halt.h"

namespace pc {

namespace {

VgaMachine* open_machine = nullptr;

uint64_t SnapshotFrame() {
  const char* text = std::getenv("PC_VGA_SNAPSHOT_FRAME");
  if (text == nullptr || text[0] == '\0') return kDefaultSnapshotFrame;
  char* end = nullptr;
  const unsigned long long frame = std::strtoull(text, &end, 10);
  return *end == '\0' && frame > 0 ? frame : kDefaultSnapshotFrame;
}

}  // namespace

void VgaIdle::Pause() {
  polls_ = 0;
  real_.Pause();
  vga_.Refresh();
}

void VgaIdle::NotePoll() {
  if (++polls_ >= kPollsPerPause) Pause();
}

VgaMachine::VgaMachine() {
  machine_.clock = &clock_;
  machine_.idle = &idle_;
  machine_.screen = &screen_;
  machine_.vga = &vga_;

  window_ = OpenVgaWindow(no_window_reason_);
  if (window_ != nullptr) vga_.AddPresenter(window_.get());
  // The picture goes to standard output when that is a terminal; keys are read raw from standard
  // input when that is one too.
  if (isatty(STDOUT_FILENO) != 0) {
    raw_terminal_ = isatty(STDIN_FILENO) != 0 && EnterRawMode(STDIN_FILENO, STDOUT_FILENO);
    winsize size{};
    const bool sized = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0;
    terminal_ = std::make_unique<TerminalVgaPresenter>(
        STDOUT_FILENO, sized ? size.ws_col : kScreenColumns, sized ? size.ws_row : kScreenRows,
        window_ != nullptr);
    vga_.AddPresenter(terminal_.get());
  }
  if (const char* path = std::getenv("PC_VGA_SNAPSHOT"); path != nullptr && path[0] != '\0') {
    snapshot_ = std::make_unique<PngSnapshotPresenter>(path, SnapshotFrame());
    vga_.AddPresenter(snapshot_.get());
  }
  // Started from a desktop, standard input is often at its end from the start: with a window to
  // type into, only a terminal's keys count besides the window's.
  const bool stdin_keys = window_ == nullptr || isatty(STDIN_FILENO) != 0;
  // Standard input that is no terminal (at its end, often, as from a script) is read only once
  // the snapshot has been taken; otherwise its end would end the run before the frame asked for.
  std::function<bool()> stdin_held;
  if (snapshot_ != nullptr && isatty(STDIN_FILENO) == 0) {
    stdin_held = [this] { return !snapshot_->tried(); };
  }
  keyboard_ = std::make_unique<VgaKeyboard>(stdin_keys ? STDIN_FILENO : -1, window_.get(),
                                            std::move(stdin_held));
  machine_.keyboard = keyboard_.get();
  scope_ = std::make_unique<MachineScope>(machine_);

  open_machine = this;
  AddExitProc([] {
    if (open_machine != nullptr) open_machine->Close();
  });
  InstallTerminationSignals();
}

void VgaMachine::Close() {
  if (closed_) return;
  closed_ = true;
  if (terminal_ != nullptr) terminal_->Flush(vga_);
  if (window_ != nullptr) window_->Show(vga_);
  vga_.RemovePresenter(terminal_.get());
  vga_.RemovePresenter(window_.get());
  if (raw_terminal_) {
    RestoreConsole();
  } else if (terminal_ != nullptr) {
    std::fputs(kConsoleResetModes, stdout);
  }
  // The last text screen stays: on the terminal drawn anew from its top, so that the cursor ends
  // below it, or as plain lines on standard output when that is no terminal.
  if (vga_.mode() != video_mode::kGraphics320x200) {
    std::string text = TextScreenLines(vga_, screen_.Memory(), terminal_ != nullptr);
    if (terminal_ != nullptr) text = "\x1b[H\x1b[2J" + text;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  // Said at the end, below the last screen, where the picture cannot draw over it.
  if (!no_window_reason_.empty()) {
    std::fprintf(stderr, "scroller: %s; the picture %s\n", no_window_reason_.c_str(),
                 terminal_ != nullptr ? "went to the terminal" : "was shown nowhere");
  }
  if (snapshot_ != nullptr && !snapshot_->tried()) {
    std::fprintf(stderr,
                 "scroller: snapshot %s not taken: the run ended at frame %llu of the %llu "
                 "asked for\n",
                 snapshot_->path().c_str(),
                 static_cast<unsigned long long>(snapshot_->frames_begun()),
                 static_cast<unsigned long long>(snapshot_->frame_to_keep()));
  }
  if (open_machine == this) open_machine = nullptr;
}

VgaMachine::~VgaMachine() {
  Close();
}

}  // namespace pc
