#include "platform/vga/vga_machine.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console_cp437.h"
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

void VgaMachine::WriteTextScreenPlain() {
  // Without a terminal the last text screen goes out as plain lines, up to its last written row.
  std::string rows[kScreenRows];
  int last = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    int end = kScreenColumns;
    while (end > 0 && screen_.CharAt(end, row + 1) == ' ') --end;
    for (int col = 1; col <= end; ++col) rows[row] += Cp437ToUtf8(screen_.CharAt(col, row + 1));
    if (end > 0) last = row;
  }
  for (int row = 0; row <= last; ++row) std::printf("%s\n", rows[row].c_str());
  std::fflush(stdout);
}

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

  window_ = OpenVgaWindow();
  if (window_ != nullptr) vga_.AddPresenter(window_.get());
  const bool terminal = isatty(STDIN_FILENO) != 0 && isatty(STDOUT_FILENO) != 0;
  if (terminal && EnterRawMode(STDIN_FILENO, STDOUT_FILENO)) {
    raw_terminal_ = true;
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
  keyboard_ = std::make_unique<VgaKeyboard>(STDIN_FILENO, window_.get());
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
  } else if (isatty(STDOUT_FILENO) == 0 && vga_.mode() != video_mode::kGraphics320x200) {
    WriteTextScreenPlain();
  }
  if (open_machine == this) open_machine = nullptr;
}

VgaMachine::~VgaMachine() {
  Close();
}

}  // namespace pc
