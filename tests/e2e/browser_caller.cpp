/*
 * Runs tests/browser/caller.js under Node as a child process, with one pipe to its standard input
 * and one from its standard output, and talks to it one line command at a time. Command writes the
 * command and a newline, then gathers answer lines until "end". It fails on an "error " line, a
 * timeout or a closed pipe, and keeps the reason in error_. The wrappers only prefix their verb,
 * and Read turns "row" and "colours" lines into a Screen. Bytes read past an "end" wait in unread_
 * for the next command, so commands go strictly one after another.
 */
#include "tests/e2e/browser_caller.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace e2e {

namespace {

namespace fs = std::filesystem;

// Missing checks for these fixed paths before any test starts the driver.
const fs::path kChromium = "/usr/bin/chromium";
const fs::path kNode = "/usr/bin/node";
const fs::path kDriverDir = fs::path(TEST_SOURCE_DIR) / "tests" / "browser";
// A browser command on a loaded machine: a page load, a screen read.
constexpr int kCommandMs = 30'000;

}  // namespace

std::string BrowserCaller::Missing() {
  if (!fs::exists(kChromium)) return "no Chromium: apt-get install chromium";
  if (!fs::exists(kNode)) return "no Node.js: apt-get install nodejs npm";
  if (!fs::exists(kDriverDir / "node_modules" / "playwright-core")) {
    return "no playwright-core: npm ci in " + kDriverDir.string();
  }
  return "";
}

BrowserCaller::BrowserCaller() {
  int to[2];
  int from[2];
  // O_CLOEXEC closes every pipe end in the child at exec except the two copied onto its standard
  // input and output. If a pipe cannot be made, pid_ stays -1 and every command fails with "did
  // not start".
  if (pipe2(to, O_CLOEXEC) != 0) return;
  if (pipe2(from, O_CLOEXEC) != 0) {
    close(to[0]);
    close(to[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(to[0], STDIN_FILENO);
    dup2(from[1], STDOUT_FILENO);
    const std::string script = (kDriverDir / "caller.js").string();
    execl(kNode.c_str(), "node", script.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes the child's ends so that a read sees end of file once Node exits.
  close(to[0]);
  close(from[1]);
  to_ = to[1];
  from_ = from[0];
}

BrowserCaller::~BrowserCaller() {
  if (pid_ <= 0) return;
  (void)Command("quit");  // the browser may already be gone; it is ended either way
  close(to_);
  close(from_);
  // Waits up to 100 polls 50 ms apart, five seconds in all, for Node to exit after its input
  // closes. After that it kills Node and reaps it.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    usleep(50'000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::optional<std::vector<std::string>> BrowserCaller::Command(const std::string& line) {
  if (pid_ <= 0) {
    error_ = "the browser's driver did not start";
    return std::nullopt;
  }
  const std::string out = line + "\n";
  if (write(to_, out.data(), out.size()) != static_cast<ssize_t>(out.size())) {
    error_ = "the browser's driver has gone";
    return std::nullopt;
  }
  std::vector<std::string> answer;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCommandMs);
  for (;;) {
    // Lines already read past the previous answer's "end" are used first, so unread_ carries over
    // between commands.
    const size_t newline = unread_.find('\n');
    if (newline != std::string::npos) {
      std::string got = unread_.substr(0, newline);
      unread_.erase(0, newline + 1);
      if (got == "end") return answer;
      if (got.rfind("error ", 0) == 0) {
        error_ = line + ": " + got.substr(6);
        return std::nullopt;
      }
      answer.push_back(std::move(got));
      continue;
    }
    // The 30-second budget runs from the command's start across every read; it is not reset per
    // read.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    pollfd p{from_, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
      error_ = line + ": no answer from the browser";
      return std::nullopt;
    }
    char buffer[4096];
    const ssize_t got = read(from_, buffer, sizeof buffer);
    if (got <= 0) {
      error_ = line + ": the browser's driver has gone";
      return std::nullopt;
    }
    unread_.append(buffer, static_cast<size_t>(got));
  }
}

bool BrowserCaller::Open(const std::string& url) {
  return Command("open " + url).has_value();
}

bool BrowserCaller::Type(const std::string& text) {
  return Command("type " + text).has_value();
}

bool BrowserCaller::Press(const std::string& key) {
  return Command("press " + key).has_value();
}

bool BrowserCaller::Shot(const std::string& path) {
  return Command("shot " + path).has_value();
}

bool BrowserCaller::CloseTab() {
  return Command("close").has_value();
}

std::optional<BrowserCaller::Screen> BrowserCaller::Read() {
  const std::optional<std::vector<std::string>> answer = Command("screen");
  if (!answer) return std::nullopt;
  Screen screen;
  for (const std::string& line : *answer) {
    if (line.rfind("row ", 0) == 0) {
      screen.rows.push_back(line.substr(4));
    } else if (line.rfind("colours ", 0) == 0) {
      const std::string hex = line.substr(8);
      std::vector<int> fore;
      std::vector<int> back;
      // Each cell takes three hex digits, two for the foreground and one for the background: "1E1"
      // gives fore 0x1E = 30, a blinking 14, and back 1.
      for (size_t i = 0; i + 3 <= hex.size(); i += 3) {
        fore.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
        back.push_back(std::stoi(hex.substr(i + 2, 1), nullptr, 16));
      }
      screen.fore.push_back(std::move(fore));
      screen.back.push_back(std::move(back));
    }
  }
  return screen;
}

std::string BrowserCaller::Status() {
  const std::optional<std::vector<std::string>> answer = Command("status");
  if (!answer || answer->empty()) return "";
  // When the line has no space, find gives npos and npos + 1 wraps to 0, so the whole line is
  // returned.
  return answer->front().substr(answer->front().find(' ') + 1);
}

std::string BrowserCaller::Visit(const std::string& url) {
  const std::optional<std::vector<std::string>> answer = Command("visit " + url);
  if (!answer || answer->empty()) return "";
  return answer->front().substr(answer->front().find(' ') + 1);
}

}  // namespace e2e
