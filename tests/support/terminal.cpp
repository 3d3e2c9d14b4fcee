/*
 * Terminal drives a program as a user at a terminal would. It either forks the program onto a
 * pseudo-terminal, connects to a loopback port, or attaches a descriptor it is given. Every byte
 * that comes in is kept in `received_` and fed to a libvterm screen, which the tests read back as
 * rows, cells, colours and the cursor. Pump reads the line in short polls and reaps the child each
 * time. Type and Key write to the line and then pump. The libvterm callbacks send replies back on
 * the line, keep lines that scroll off, and record cursor properties.
 */
#include "tests/support/terminal.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/console_cp437.h"

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// How long one look at the line waits for bytes.
constexpr int kPollMs = 10;

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

// Port 0 lets the kernel choose a free port, which is read back before the socket closes. The
// result is 0 when bind or getsockname fails.
int FreeLocalPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = Loopback(0);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

Terminal::Terminal(TerminalOptions options) : options_(options) {
  vt_ = vterm_new(options_.rows, options_.cols);
  vterm_set_utf8(vt_, options_.utf8 ? 1 : 0);
  vterm_output_set_callback(vt_, &Terminal::Answer, this);
  screen_ = vterm_obtain_screen(vt_);
  // Only these two screen callbacks are set. The others stay null, as `callbacks_` holds them.
  callbacks_.sb_pushline = &Terminal::PushLine;
  callbacks_.settermprop = &Terminal::SetProp;
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  vterm_screen_reset(screen_, 1);
}

Terminal::Terminal(const std::filesystem::path& program, const std::filesystem::path& dir,
                   std::vector<std::string> args, std::vector<std::string> environment,
                   TerminalOptions options)
    : Terminal(options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options_.rows);
  size.ws_col = static_cast<unsigned short>(options_.cols);
  // The child's side of the pseudo-terminal becomes its terminal, already at the options' size.
  // `fd_` is the parent's end.
  pid_ = forkpty(&fd_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm", 1);
    unsetenv("PC_CONSOLE");
    for (const std::string& variable : environment) {
      // Each entry is "NAME=value", split at its first '='.
      const size_t equals = variable.find('=');
      setenv(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str(), 1);
    }
    std::string name = program.string();
    std::vector<char*> argv{name.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(name.c_str(), argv.data());
    // Reached only when execv failed.
    _exit(127);
  }
  // Non-blocking, so a read after poll never hangs.
  SetNonBlocking(fd_);
}

Terminal::~Terminal() {
  // A child already reaped by Reap is not killed again.
  if (pid_ > 0 && exit_code_ == kRunning) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (fd_ >= 0) close(fd_);
  vterm_free(vt_);
}

bool Terminal::Resize(int rows, int cols) {
  options_.rows = rows;
  options_.cols = cols;
  vterm_set_size(vt_, rows, cols);
  // Without a child, only the screen model changes size.
  if (pid_ <= 0) return true;
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  return ioctl(fd_, TIOCSWINSZ, &size) == 0;
}

// Tries again every 20 ms until the deadline, with a new socket each time. It answers false with
// `fd_` at -1.
bool Terminal::Connect(int port, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = Loopback(port);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      SetNonBlocking(fd_);
      return true;
    }
    close(fd_);
    fd_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

void Terminal::Attach(int fd) {
  fd_ = fd;
  SetNonBlocking(fd_);
}

void Terminal::Feed(std::string_view bytes) {
  received_.append(bytes);
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

// At most 4096 bytes come in per call. A read of 0 marks the line closed, and later calls only
// wait.
void Terminal::ReadOnce(int wait_ms) {
  if (fd_ >= 0 && !closed_) {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) > 0) {
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n > 0) {
        Feed(std::string_view(buffer, static_cast<size_t>(n)));
      } else if (n == 0) {
        closed_ = true;
      }
    }
  } else {
    // poll with no descriptors just sleeps for the wait.
    poll(nullptr, 0, wait_ms);
  }
  Reap();
}

void Terminal::Pump(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  // do-while, so even 0 ms reads once. The alongside terminal is read without waiting so its line
  // keeps moving too.
  do {
    ReadOnce(kPollMs);
    if (alongside_ != nullptr) alongside_->ReadOnce(0);
  } while (Clock::now() < end);
}

bool Terminal::WaitFor(const std::string& text, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    // Screen includes kept scrolled lines, so text that has already scrolled off also counts.
    if (Screen().find(text) != std::string::npos) return true;
    Pump(20);
  }
  return Screen().find(text) != std::string::npos;
}

bool Terminal::Type(const std::string& keys) {
  for (char c : keys) {
    if (write(fd_, &c, 1) != 1) return false;
    // Each byte gets 40 ms of pumping before the next one is written.
    Pump(40);
  }
  return true;
}

bool Terminal::Key(const std::string& sequence) {
  const bool sent =
      write(fd_, sequence.data(), sequence.size()) == static_cast<ssize_t>(sequence.size());
  Pump(60);
  return sent;
}

std::string Terminal::Text(uint32_t code_point) const {
  // A never-written cell (code 0) reads as a blank, which keeps every row the full width.
  if (code_point == 0) return " ";
  // Without UTF-8 the code point is cut to one byte.
  return options_.utf8 ? pc::EncodeUtf8(code_point) : std::string(1, static_cast<char>(code_point));
}

std::string Terminal::Row(int row) const {
  std::string text;
  for (int col = 1; col <= options_.cols; ++col) text += Text(Cell(col, row).chars[0]);
  return text;
}

std::string Terminal::Screen() const {
  std::string all;
  for (const std::string& line : scrolled_) all += line + "\n";
  for (int row = 1; row <= options_.rows; ++row) all += Row(row) + "\n";
  return all;
}

int Terminal::RowOf(const std::string& text) const {
  for (int row = 1; row <= options_.rows; ++row) {
    if (Row(row).find(text) != std::string::npos) return row;
  }
  return 0;
}

int Terminal::ColumnOf(int row, const std::string& text) const {
  const size_t at = Row(row).find(text);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

VTermScreenCell Terminal::Cell(int col, int row) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  return cell;
}

Terminal::PcColours Terminal::ColoursAt(int col, int row) const {
  // ANSI colour index to PC colour.
  constexpr int kPcFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const VTermScreenCell cell = Cell(col, row);
  PcColours colours;
  if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.fg)) {
    colours.fore = kPcFromAnsi[cell.fg.indexed.idx & 7] + (cell.fg.indexed.idx >= 8 ? 8 : 0);
  }
  // Bold sets the bright bit, and blink adds 16 to the foreground.
  if (cell.attrs.bold) colours.fore |= 8;
  if (cell.attrs.blink) colours.fore += 16;
  if (!VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && VTERM_COLOR_IS_INDEXED(&cell.bg)) {
    colours.back = kPcFromAnsi[cell.bg.indexed.idx & 7];
  }
  return colours;
}

std::pair<int, int> Terminal::CursorColumnRow() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  // libvterm counts from 0, and the answer is 1-based (column, row).
  return {pos.col + 1, pos.row + 1};
}

void Terminal::HangUp() {
  if (pid_ > 0) {
    // With a child, hanging up is SIGHUP, sent only while it runs. Otherwise the line itself is
    // closed.
    if (exit_code_ == kRunning) kill(pid_, SIGHUP);
    return;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool Terminal::Pause() {
  termios settings{};
  if (tcgetattr(fd_, &settings) != 0) return false;
  // With IXON set, the line stops the program's output at XOFF until Resume sends XON.
  settings.c_iflag |= IXON;
  if (tcsetattr(fd_, TCSANOW, &settings) != 0) return false;
  const char xoff = 0x13;
  return write(fd_, &xoff, 1) == 1;
}

bool Terminal::Resume() {
  const char xon = 0x11;
  return write(fd_, &xon, 1) == 1;
}

int Terminal::WaitExit(int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (exit_code_ == kRunning && Clock::now() < end) Pump(20);
  // -1 when the program had not ended by the deadline.
  return exit_code_ == kRunning ? -1 : exit_code_;
}

// Answers to the program's questions (where is the cursor, what are you) go back on the line.
void Terminal::Answer(const char* bytes, size_t len, void* user) {
  auto* self = static_cast<Terminal*>(user);
  // With no line open, the reply is dropped.
  if (self->fd_ < 0) return;
  [[maybe_unused]] const ssize_t sent = write(self->fd_, bytes, len);
}

int Terminal::PushLine(int cols, const VTermScreenCell* cells, void* user) {
  auto* self = static_cast<Terminal*>(user);
  // The line is accepted either way. It is kept only when the options ask for it.
  if (!self->options_.keep_scrolled) return 1;
  std::string text;
  for (int col = 0; col < cols; ++col) text += self->Text(cells[col].chars[0]);
  self->scrolled_.push_back(text);
  return 1;
}

int Terminal::SetProp(VTermProp prop, VTermValue* value, void* user) {
  auto* self = static_cast<Terminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible_ = value->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape_ = value->number;
  return 1;
}

void Terminal::Reap() {
  if (exit_code_ != kRunning || pid_ <= 0) return;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // A death by signal reads as 128 plus the signal, so SIGKILL (9) gives 137.
    exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
}

}  // namespace testing_support
