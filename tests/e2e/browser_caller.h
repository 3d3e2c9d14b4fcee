// A caller in a real web browser: Debian's Chromium, headless, driven by playwright-core through
// tests/browser/caller.js. The page's terminal is read cell by cell, colours included, and keys
// are typed into it as a person types them.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace e2e {

class BrowserCaller {
 public:
  // Why no browser can be driven here (Chromium, Node.js or tests/browser's packages missing);
  // empty when one can.
  static std::string Missing();

  BrowserCaller();
  ~BrowserCaller();
  BrowserCaller(const BrowserCaller&) = delete;
  BrowserCaller& operator=(const BrowserCaller&) = delete;

  // Each answers false (and keeps the reason in error()) when the browser did not do it.
  bool Open(const std::string& url);
  bool Type(const std::string& text);
  bool Press(const std::string& key);  // "Enter", "Backspace", "ArrowUp"
  bool Shot(const std::string& path);
  // Closes the tab, as a caller who hangs up.
  bool CloseTab();

  // The terminal's 25 rows, and per cell the PC colours: foreground 0-15 (16 added when it
  // blinks) and background 0-7.
  struct Screen {
    std::vector<std::string> rows;
    std::vector<std::vector<int>> fore;
    std::vector<std::vector<int>> back;
  };
  std::optional<Screen> Read();
  // The line under the terminal.
  std::string Status();
  // What another tab finds at the address: "503 This node is busy...".
  std::string Visit(const std::string& url);

  const std::string& error() const { return error_; }

 private:
  // Sends one command; the lines of its answer, or nothing when it failed.
  std::optional<std::vector<std::string>> Command(const std::string& line);

  pid_t pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string unread_;
  std::string error_;
};

}  // namespace e2e
