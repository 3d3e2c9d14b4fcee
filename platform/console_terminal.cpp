#include "platform/console_terminal.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console_exit.h"
#include "platform/console_render.h"
#include "platform/posix_io.h"
#include "platform/text_screen.h"

namespace pc {

namespace {

// Plain globals: the signal handler reads them.
termios saved_settings{};
int console_in = -1;
int console_out = -1;
volatile sig_atomic_t raw_on = 0;
volatile sig_atomic_t resized = 0;
// Where the cursor goes at the restore, made ready beforehand: the signal handler only writes it.
char exit_placement[32] = {};
volatile sig_atomic_t exit_placement_size = 0;
bool handlers_installed = false;

// Signals that end the program at once (the termination signals end it through Halt, which
// restores the terminal on its way).
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

}  // namespace

int TerminalRows(int fd) {
  winsize size{};
  return fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

namespace {

// The row in the terminal's own numbering: a terminal of fewer rows shows the screen without
// its top rows (ScreenRowOffset).
void PrepareExitPlacement(int row) {
  const int rows = TerminalRows(console_out);
  const bool only_25_rows = rows > 0 && rows <= kScreenRows;
  const int terminal_row = row > kScreenRows ? row : std::max(1, row - ScreenRowOffset(rows));
  const std::string bytes = ExitPlacement(terminal_row, only_25_rows);
  exit_placement_size = 0;
  const size_t size = std::min(bytes.size(), sizeof exit_placement);
  std::memcpy(exit_placement, bytes.data(), size);
  exit_placement_size = static_cast<sig_atomic_t>(size);
}

void OnFatalSignal(int signal_number) {
  RestoreConsole();
  // The handler was reset on entry: raising again ends the program as the signal would have.
  raise(signal_number);
}

void OnResize(int) {
  resized = 1;
}

void AtExit() {
  RestoreConsole();
}

void InstallHandlers() {
  if (handlers_installed) return;
  handlers_installed = true;
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kFatalSignals) {
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: stays so
    sigaction(signal_number, &action, nullptr);
  }
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  sigaction(SIGWINCH, &resize, nullptr);
  std::atexit(AtExit);
}

}  // namespace

bool EnterRawMode(int in_fd, int out_fd) {
  termios settings{};
  if (tcgetattr(in_fd, &settings) != 0) return false;
  saved_settings = settings;
  console_in = in_fd;
  console_out = out_fd;
  // Keys as bytes, at once, without echo or signals (Ctrl+C is a key like on the PC).
  MakeRawMode(settings);
  if (tcsetattr(in_fd, TCSAFLUSH, &settings) != 0) return false;
  // Until the program's last screen is known, the prompt goes below the whole screen.
  PrepareExitPlacement(kScreenRows + 1);
  raw_on = 1;
  InstallHandlers();
  return true;
}

void SetConsoleExitRow(int row) {
  if (raw_on) PrepareExitPlacement(row);
}

bool TakeConsoleResized() {
  if (resized == 0) return false;
  resized = 0;
  return true;
}

void RestoreConsole() {
  if (!raw_on) return;
  raw_on = 0;
  WriteWhole(console_out, kConsoleResetModes, sizeof(kConsoleResetModes) - 1, kConsoleExitWaitMs);
  WriteWhole(console_out, exit_placement, static_cast<size_t>(exit_placement_size),
             kConsoleExitWaitMs);
  // At once: a terminal that takes nothing would hold a drain forever.
  tcsetattr(console_in, TCSANOW, &saved_settings);
}

}  // namespace pc
