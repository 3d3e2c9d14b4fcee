// A person's terminal for the tests that read a screen as a caller or sysop sees it: libvterm,
// fed from a pseudo-terminal a real program runs on, from a line to the door (a TCP connection or
// one end of a socket pair), or by hand. Keys typed as a person types them; the screen, the cursor
// and its shape read back.
#pragma once

#include <sys/types.h>
#include <vterm.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

struct TerminalOptions {
  int rows = 25;
  int cols = 80;
  // UTF-8, as every terminal today; false: each byte is a character of its own, as the code
  // page 437 screen of an ANSI-BBS caller reads them.
  bool utf8 = true;
  // Screen() shows, above the rows, every line that scrolled off the top.
  bool keep_scrolled = true;
};

// A caller dialled in on a line that carries the door's bytes as they are: each byte a character
// of its own, and only the screen itself searched.
inline constexpr TerminalOptions kByteCaller{.utf8 = false, .keep_scrolled = false};

// A port on 127.0.0.1 that was free a moment ago.
int FreeLocalPort();

class Terminal {
 public:
  // A terminal with no line yet: Connect or Attach gives it one, or Feed hands it bytes.
  explicit Terminal(TerminalOptions options = {});
  // Starts the program in dir on a new pseudo-terminal of this size, with the arguments and
  // the extra environment ("NAME=value").
  Terminal(const std::filesystem::path& program, const std::filesystem::path& dir,
           std::vector<std::string> args = {}, std::vector<std::string> environment = {},
           TerminalOptions options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Dials the door on 127.0.0.1 until it answers or ms milliseconds have passed.
  bool Connect(int port, int ms = 5000);
  // Takes over an open line, such as the caller's end of a socket pair.
  void Attach(int fd);
  // While this terminal reads, another is read too: a door writes to its caller and its sysop
  // at once, and stops when either end stops reading.
  void ReadAlongside(Terminal& other) { alongside_ = &other; }

  // Bytes as they arrive from the line.
  void Feed(std::string_view bytes);
  // Reads what arrived for up to ms milliseconds.
  void Pump(int ms);
  bool WaitFor(const std::string& text, int ms = 5000);

  // One byte at a time, as a person types.
  bool Type(const std::string& keys);
  // The bytes of one key at once (an escape sequence must not be split).
  bool Key(const std::string& sequence);

  std::string Row(int row) const;  // 1-based
  // The screen, with the lines that scrolled off the top above it when they are kept.
  std::string Screen() const;
  // The first row (1-based) that holds the text, 0 when none does.
  int RowOf(const std::string& text) const;
  // The column (1-based) where text starts on the row, 0 when it is not there.
  int ColumnOf(int row, const std::string& text) const;
  VTermScreenCell Cell(int col, int row) const;  // 1-based
  // A cell's colours as PC colour numbers, to hold beside the door's own screen: the foreground
  // 0-15 with 16 added when it blinks, the background 0-7; default colours read as grey on black.
  struct PcColours {
    int fore = 7;
    int back = 0;
  };
  PcColours ColoursAt(int col, int row) const;

  // The cursor, 1-based, and what the program asked of its shape.
  std::pair<int, int> CursorColumnRow() const;
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_shape() const { return cursor_shape_; }  // VTERM_PROP_CURSORSHAPE_*

  // The program started on the pseudo-terminal, -1 when there is none.
  pid_t pid() const { return pid_; }

  // Everything that arrived, and whether the far end has closed the line.
  const std::string& received() const { return received_; }
  bool closed() const { return closed_; }

  // The window takes a new size, as when its user drags its corner: the program on the
  // pseudo-terminal gets SIGWINCH. What the terminal shows is kept where it fits. False when the
  // pseudo-terminal refused the size.
  bool Resize(int rows, int cols);

  // Ends the call from this end: a program on the pseudo-terminal gets SIGHUP, as when its
  // window closes; a line is closed.
  void HangUp();
  // Stops reading, as a terminal paused by its user does (XOFF, Ctrl-S, with flow control on):
  // the program's writes find no room. Resume lets them through again.
  bool Pause();
  bool Resume();
  // The program's exit code, or -1 when it is still running after ms milliseconds.
  int WaitExit(int ms = 5000);

 private:
  static constexpr int kRunning = -1000;

  std::string Text(uint32_t code_point) const;
  static void Answer(const char* bytes, size_t len, void* user);
  static int PushLine(int cols, const VTermScreenCell* cells, void* user);
  static int SetProp(VTermProp prop, VTermValue* value, void* user);
  void ReadOnce(int wait_ms);
  void Reap();

  TerminalOptions options_;
  VTermScreenCallbacks callbacks_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::vector<std::string> scrolled_;
  std::string received_;
  int fd_ = -1;
  bool closed_ = false;
  pid_t pid_ = -1;
  int exit_code_ = kRunning;
  bool cursor_visible_ = true;
  int cursor_shape_ = 0;
  Terminal* alongside_ = nullptr;
};

}  // namespace testing_support
