#include "platform/console_setup.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/console_exit.h"
#include "platform/console_terminal.h"
#include "platform/dos_refusal.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/sysop_notes.h"

namespace pc {

namespace {
// The console the exit procedure closes; cleared when it goes away first.
Console* open_console = nullptr;
}  // namespace

ConsoleChoice ChooseConsole(const char* pc_console, bool stdio_free, bool stdin_is_tty,
                            bool stdout_is_tty) {
  if (pc_console != nullptr && pc_console[0] != '\0') {
    if (std::strcmp(pc_console, "none") == 0) return {};
    return ConsoleChoice{ConsoleKind::kDevice, pc_console};
  }
  if (stdio_free && stdin_is_tty && stdout_is_tty) return ConsoleChoice{ConsoleKind::kStdio, {}};
  return {};
}

bool StdioHeldByLine() {
  for (const char* name : {"PC_COM1", "PC_COM2", "PC_COM3", "PC_COM4"}) {
    const char* value = std::getenv(name);
    // "stdio", or "stdio," followed by the line's options.
    if (value != nullptr && std::strncmp(value, "stdio", 5) == 0 &&
        (value[5] == '\0' || value[5] == ',')) {
      return true;
    }
  }
  return false;
}

Console::Console(const ConsoleChoice& choice, Adapter adapter, RealIdle& idle)
    : idle_(idle), screen_(adapter) {
  if (choice.kind == ConsoleKind::kStdio) {
    in_fd_ = STDIN_FILENO;
    out_fd_ = STDOUT_FILENO;
    const char* tty = ttyname(STDIN_FILENO);
    name_ = tty != nullptr ? tty : "on standard input";
  } else if (choice.kind == ConsoleKind::kDevice) {
    name_ = choice.device;
    owned_fd_ = open(choice.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (owned_fd_ < 0) {
      TellSysop("console " + choice.device + " cannot be opened (" + ErrorWhy(errno) +
                "); running headless");
    }
    in_fd_ = out_fd_ = owned_fd_;
  }
  if (out_fd_ >= 0) writer_ = std::make_unique<NonBlockingWriter>(out_fd_);
  if (in_fd_ >= 0 && !EnterRawMode(in_fd_, writer_->fd())) {
    writer_.reset();
    if (owned_fd_ >= 0) close(owned_fd_);
    owned_fd_ = in_fd_ = out_fd_ = -1;
  }
  // Without a terminal: memory only, a keyboard nobody types on, a speaker that only records.
  keyboard_ = std::make_unique<ConsoleKeyboard>(in_fd_, [this] { Drop(); });
  speaker_ = std::make_unique<ConsoleSpeaker>(writer_ ? writer_->fd() : -1);
  if (out_fd_ < 0) return;
  SetSysopConsoleFd(out_fd_);
  presenter_ = std::make_unique<ConsolePresenter>(*writer_);
  screen_.SetPresenter(presenter_.get());
  idle_.AddWakeFd(in_fd_);
  open_console = this;
  // Added before the program adds its own, so it runs last: the program's last words are shown.
  AddExitProc([] {
    if (open_console != nullptr) open_console->Close();
  });
  screen_.Present();
}

void Console::Close() {
  if (out_fd_ < 0) return;
  screen_.Present();
  // The last screen says why the program stopped: the terminal gets a moment to take it.
  presenter_->Finish(kConsoleExitWaitMs);
  screen_.SetPresenter(nullptr);
  const Window window = screen_.GetWindow();
  SetConsoleExitRow(ExitRow(screen_.Memory(), window, window.left + screen_.WhereX() - 1,
                            window.top + screen_.WhereY() - 1));
  RestoreConsole();
  // Below the last screen, where the shell's prompt follows: nothing clears it away any more.
  RepeatSysopNotes();
  idle_.RemoveWakeFd(in_fd_);
  keyboard_->Detach();
  speaker_->Detach();
  if (owned_fd_ >= 0) close(owned_fd_);
  owned_fd_ = in_fd_ = out_fd_ = -1;
  if (open_console == this) open_console = nullptr;
  presenter_.reset();
  writer_.reset();
}

void Console::Drop() {
  if (out_fd_ < 0) return;
  std::fprintf(stderr, "console %s has gone; running headless\n", name_.c_str());
  idle_.RemoveWakeFd(in_fd_);
  keyboard_->Detach();
  speaker_->Detach();
  // The screen lives on in memory only; raw mode is given back for what it is worth (a terminal
  // that has hung up refuses at once, it never waits).
  screen_.SetPresenter(nullptr);
  RestoreConsole();
  if (owned_fd_ >= 0) close(owned_fd_);
  owned_fd_ = in_fd_ = out_fd_ = -1;
  if (open_console == this) open_console = nullptr;
  presenter_.reset();
  writer_.reset();
}

Console::~Console() {
  Close();
}

}  // namespace pc
