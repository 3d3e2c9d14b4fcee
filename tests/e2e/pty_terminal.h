// A program on a pseudo-terminal with libvterm as its terminal, for end-to-end tests: keys
// typed as a person types them, the 80 x 25 screen, the cursor and its shape read back.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

class PtyTerminal {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  // Starts the program in dir with the arguments and the extra environment ("NAME=value").
  PtyTerminal(const std::filesystem::path& program, const std::filesystem::path& dir,
              std::vector<std::string> args = {}, std::vector<std::string> environment = {}) {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 1);
    vterm_output_set_callback(vt_, &PtyTerminal::Answer, this);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.sb_pushline = &PtyTerminal::PushLine;
    callbacks_.settermprop = &PtyTerminal::SetProp;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kCols;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm", 1);
      unsetenv("PC_CONSOLE");
      for (const std::string& variable : environment) {
        const size_t equals = variable.find('=');
        setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
      }
      std::string name = program.string();
      std::vector<char*> argv{name.data()};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(name.c_str(), argv.data());
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyTerminal() {
    if (pid_ > 0 && exit_code_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    vterm_free(vt_);
  }
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Reads what the program wrote for up to ms milliseconds.
  void Pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10) > 0) {
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n > 0) vterm_input_write(vt_, buf, static_cast<size_t>(n));
      }
      Reap();
    } while (Clock::now() < end);
  }

  std::string Row(int row) const {  // 1-based
    std::string text;
    for (int col = 0; col < kCols; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
      text += cell.chars[0] == 0 ? std::string(" ") : Utf8(cell.chars[0]);
    }
    return text;
  }
  // The screen and, above it, every line that scrolled off the top.
  std::string Screen() const {
    std::string all;
    for (const std::string& line : scrolled_) all += line + "\n";
    for (int row = 1; row <= kRows; ++row) all += Row(row) + "\n";
    return all;
  }
  // The first row (1-based) that holds the text, 0 when none does.
  int RowOf(const std::string& text) const {
    for (int row = 1; row <= kRows; ++row) {
      if (Row(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }

  bool WaitFor(const std::string& text, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      Pump(20);
    }
    return Screen().find(text) != std::string::npos;
  }

  // One byte at a time, as a person types.
  bool Type(const std::string& keys) {
    for (char c : keys) {
      if (write(master_, &c, 1) != 1) return false;
      Pump(40);
    }
    return true;
  }
  // The bytes of one key at once (an escape sequence must not be split).
  bool Key(const std::string& sequence) {
    const bool sent =
        write(master_, sequence.data(), sequence.size()) == static_cast<ssize_t>(sequence.size());
    Pump(60);
    return sent;
  }

  // The terminal is closed under the program: it gets SIGHUP, as when its window closes.
  void HangUp() {
    if (pid_ > 0 && exit_code_ == kRunning) kill(pid_, SIGHUP);
  }

  // Stops reading, as a terminal paused by its user does (XOFF, Ctrl-S, with flow control on):
  // the program's writes find no room. Resume lets them through again.
  bool Pause() {
    termios settings{};
    if (tcgetattr(master_, &settings) != 0) return false;
    settings.c_iflag |= IXON;
    if (tcsetattr(master_, TCSANOW, &settings) != 0) return false;
    const char xoff = 0x13;
    return write(master_, &xoff, 1) == 1;
  }
  bool Resume() {
    const char xon = 0x11;
    return write(master_, &xon, 1) == 1;
  }

  // The exit code, or -1 when the program is still running after ms milliseconds.
  int WaitExit(int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (exit_code_ == kRunning && Clock::now() < end) Pump(20);
    return exit_code_ == kRunning ? -1 : exit_code_;
  }

  // The cursor, 1-based, and what the program asked of its shape.
  std::pair<int, int> CursorColumnRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return {pos.col + 1, pos.row + 1};
  }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRunning = -1000;

  static std::string Utf8(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
  }
  static void Answer(const char* bytes, size_t len, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (write(self->master_, bytes, len) < 0) {
    }
  }
  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    std::string text;
    for (int col = 0; col < cols; ++col) {
      text += cells[col].chars[0] == 0 ? std::string(" ") : Utf8(cells[col].chars[0]);
    }
    static_cast<PtyTerminal*>(user)->scrolled_.push_back(text);
    return 1;
  }
  static int SetProp(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<PtyTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
    return 1;
  }
  void Reap() {
    if (exit_code_ != kRunning) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  VTermScreenCallbacks callbacks_{};
  std::vector<std::string> scrolled_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  int exit_code_ = kRunning;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
};

}  // namespace e2e
