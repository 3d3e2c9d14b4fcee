// The local console of the real machine: which terminal it is (the controlling one, a device
// named by PC_CONSOLE, or none), and the screen, keyboard and speaker wired to it.
#pragma once

#include <memory>
#include <string>

#include "platform/console_keyboard.h"
#include "platform/console_presenter.h"
#include "platform/speaker_console.h"
#include "platform/text_screen_memory.h"

namespace pc {

class RealIdle;

enum class ConsoleKind { kNone, kStdio, kDevice };

struct ConsoleChoice {
  ConsoleKind kind = ConsoleKind::kNone;
  std::string device;  // for kDevice
};

// PC_CONSOLE "none": headless; another non-empty value: that device; unset or empty: stdin and
// stdout when they are free for the console and both are terminals, else headless.
ConsoleChoice ChooseConsole(const char* pc_console, bool stdio_free, bool stdin_is_tty,
                            bool stdout_is_tty);

// True when a serial line of the machine is configured on stdio (PC_COM1..PC_COM4=stdio, with
// or without the line's options).
bool StdioHeldByLine();

class Console {
 public:
  // Opens the chosen terminal; one that cannot be opened leaves the console headless.
  Console(const ConsoleChoice& choice, Adapter adapter, RealIdle& idle);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  MemoryTextScreen& screen() { return screen_; }
  ConsoleKeyboard& keyboard() { return *keyboard_; }
  ConsoleSpeaker& speaker() { return *speaker_; }
  bool has_terminal() const { return out_fd_ >= 0; }

  // Shows the last screen and gives the terminal back; run on every way out.
  void Close();
  // The terminal has gone (hung up, its input ended, a read failed): the program runs on
  // headless, and standard error says so once.
  void Drop();

 private:
  RealIdle& idle_;
  std::string name_;  // the terminal, for the sysop's messages
  int in_fd_ = -1;
  int out_fd_ = -1;
  int owned_fd_ = -1;  // a device opened here, closed here
  // Everything the console writes goes through it: a terminal that stops reading never holds
  // up the program.
  std::unique_ptr<NonBlockingWriter> writer_;
  MemoryTextScreen screen_;
  std::unique_ptr<ConsolePresenter> presenter_;
  std::unique_ptr<ConsoleKeyboard> keyboard_;
  std::unique_ptr<ConsoleSpeaker> speaker_;
};

}  // namespace pc
