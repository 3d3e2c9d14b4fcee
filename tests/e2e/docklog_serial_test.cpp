// DOCKLOG with a caller on its serial line: the line is a socket handed over as PC_COM1=fd:N
// (as a BBS hands its connection to a door), the caller's terminal is libvterm, the sysop's
// console a pty. Through the internal UART driver and through the FOSSIL.
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "pty_terminal.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A game directory written by mkgame whose session file puts the caller on COM1.
class RemoteGame {
 public:
  RemoteGame() {
    char pattern[] = "/tmp/docklog-serial-XXXXXX";
    root_ = mkdtemp(pattern);
    path_ = root_ / "game";
    const std::string command =
        std::string(TEST_BUILD_DIR) + "/mkgame " + path_.string() + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    fs::copy_file(fs::path(TEST_BUILD_DIR) / "docklog", path_ / "docklog");
    WriteInfo();
  }
  ~RemoteGame() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& path() const { return path_; }
  void AppendNodeLine(const std::string& line) {
    std::ofstream node(path_ / "NODE1.DAT", std::ios::binary | std::ios::app);
    node << line << "\r\n";
  }

 private:
  // Lines 17-21: player 1 on COM1 at 38400, 60 minutes, ANSI colour.
  void WriteInfo() {
    std::ofstream info(path_ / "INFO.1", std::ios::binary | std::ios::trunc);
    for (int line = 1; line <= 16; ++line) info << "x\r\n";
    info << "1\r\n1\r\n38400\r\n60\r\n3\r\n";
  }
  fs::path root_;
  fs::path path_;
};

// The caller: the far end of the socket, read into a terminal of its own.
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd) {
    vt_ = vterm_new(e2e::PtyTerminal::kRows, e2e::PtyTerminal::kCols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~Caller() {
    HangUp();
    vterm_free(vt_);
  }
  // Reads the line for ms milliseconds, keeping the sysop's console read as well.
  void Pump(e2e::PtyTerminal& console, int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      pollfd p{fd_, POLLIN, 0};
      if (fd_ >= 0 && poll(&p, 1, 5) > 0) {
        char buf[4096];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
          raw_.append(buf, static_cast<size_t>(n));
          vterm_input_write(vt_, buf, static_cast<size_t>(n));
        }
      }
      console.Pump(0);
    } while (Clock::now() < end);
  }
  std::string Screen() const {
    std::string all;
    for (int row = 0; row < e2e::PtyTerminal::kRows; ++row) {
      for (int col = 0; col < e2e::PtyTerminal::kCols; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
        all += cell.chars[0] > 0 && cell.chars[0] < 0x80 ? static_cast<char>(cell.chars[0]) : ' ';
      }
      all += '\n';
    }
    return all;
  }
  bool WaitFor(e2e::PtyTerminal& console, const std::string& text, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Screen().find(text) == std::string::npos && Clock::now() < end) Pump(console, 20);
    return Screen().find(text) != std::string::npos;
  }
  void Type(e2e::PtyTerminal& console, const std::string& keys) {
    for (char c : keys) {
      ASSERT_EQ(write(fd_, &c, 1), 1);
      Pump(console, 40);
    }
  }
  void HangUp() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  const std::string& raw() const { return raw_; }

 private:
  int fd_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string raw_;
};

class DocklogSerial : public ::testing::Test {
 protected:
  // Starts docklog for node 1 with the door's end of a fresh socket pair as COM1.
  void Start(const std::string& line_options, std::vector<std::string> environment = {}) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[1], F_SETFD, FD_CLOEXEC);
    environment.push_back("PC_COM1=fd:" + std::to_string(pair[0]) + line_options);
    console_ = std::make_unique<e2e::PtyTerminal>(game_.path() / "docklog", game_.path(),
                                                  std::vector<std::string>{"1"}, environment);
    close(pair[0]);
    caller_ = std::make_unique<Caller>(pair[1]);
  }

  RemoteGame game_;
  std::unique_ptr<e2e::PtyTerminal> console_;
  std::unique_ptr<Caller> caller_;
};

TEST_F(DocklogSerial, CallerPlaysThroughTheUartDriverAndTheSysopSeesTheSame) {
  Start(",utf8");
  ASSERT_TRUE(caller_->WaitFor(*console_, "Enter Your Choice:")) << caller_->Screen();
  EXPECT_TRUE(console_->WaitFor("Enter Your Choice:")) << console_->Screen();
  // The colour codes reach the caller as ANSI sequences.
  EXPECT_NE(caller_->raw().find("\x1B["), std::string::npos);
  caller_->Type(*console_, "q");
  ASSERT_TRUE(caller_->WaitFor(*console_, "[MORE]")) << caller_->Screen();
  caller_->Type(*console_, " ");
  ASSERT_TRUE(caller_->WaitFor(*console_, "Goodbye, my friend.")) << caller_->Screen();
  EXPECT_EQ(console_->WaitExit(), 0);
}

TEST_F(DocklogSerial, TelnetCallerGetsTheOfferFirstAndItsCommandsAreNotKeys) {
  Start(",telnet,utf8");
  ASSERT_TRUE(caller_->WaitFor(*console_, "Enter Your Choice:")) << caller_->Screen();
  EXPECT_EQ(caller_->raw().rfind("\xFF\xFB\x00", 0), 0u);
  // A client's answer to the offer, then the key.
  caller_->Type(*console_, std::string("\xFF\xFD\x01\xFF\xFD\x03q", 7));
  ASSERT_TRUE(caller_->WaitFor(*console_, "[MORE]")) << caller_->Screen();
}

TEST_F(DocklogSerial, HangingUpAtTheMenuEndsTheSessionWithCodeZero) {
  Start("");
  ASSERT_TRUE(caller_->WaitFor(*console_, "Enter Your Choice:")) << caller_->Screen();
  caller_->HangUp();
  EXPECT_EQ(console_->WaitExit(10000), 0);
}

TEST_F(DocklogSerial, LoadedFossilServesTheCaller) {
  game_.AppendNodeLine("FOSSIL");
  Start(",utf8", {"PC_FOSSIL=1"});
  ASSERT_TRUE(caller_->WaitFor(*console_, "Enter Your Choice:")) << caller_->Screen();
  caller_->Type(*console_, "q");
  ASSERT_TRUE(caller_->WaitFor(*console_, "[MORE]")) << caller_->Screen();
  EXPECT_EQ(console_->Screen().find("Fossil was not initialized"), std::string::npos);
}

TEST_F(DocklogSerial, FossilConfiguredButNotLoadedIsReportedOnTheConsole) {
  game_.AppendNodeLine("FOSSIL");
  Start("");
  EXPECT_TRUE(
      console_->WaitFor("Fossil was not initialized properly! You should change to INTERNAL"))
      << console_->Screen();
}

}  // namespace
