// DOCKLOG with a caller on its serial line: the line is a socket handed over as PC_COM1=fd:N
// (as a BBS hands its connection to a door), the caller's terminal is libvterm, the sysop's
// console a pty. Through the internal UART driver and through the FOSSIL.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/sample_game_dir.h"
#include "tests/support/terminal.h"

namespace {

class DocklogSerial : public ::testing::Test {
 protected:
  // Starts docklog for node 1 with the door's end of a fresh socket pair as COM1.
  void Start(const std::string& line_options, std::vector<std::string> environment = {}) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    fcntl(pair[1], F_SETFD, FD_CLOEXEC);
    environment.push_back("PC_COM1=fd:" + std::to_string(pair[0]) + line_options);
    console_ = std::make_unique<testing_support::Terminal>(
        game_.file("docklog"), game_.path(), std::vector<std::string>{"1"}, environment);
    close(pair[0]);
    // The caller: the far end of the socket, read into a terminal of its own, the sysop's
    // console read meanwhile.
    caller_ = std::make_unique<testing_support::Terminal>(
        testing_support::TerminalOptions{.keep_scrolled = false});
    caller_->Attach(pair[1]);
    caller_->ReadAlongside(*console_);
  }

  // Player 1 on COM1 at 38400, 60 minutes, ANSI colour.
  e2e::SampleGameDir game_{{.with_program = true, .remote_nodes = 1}};
  std::unique_ptr<testing_support::Terminal> console_;
  std::unique_ptr<testing_support::Terminal> caller_;
};

TEST_F(DocklogSerial, CallerPlaysThroughTheUartDriverAndTheSysopSeesTheSame) {
  Start(",utf8");
  ASSERT_TRUE(caller_->WaitFor("Enter Your Choice:")) << caller_->Screen();
  EXPECT_TRUE(console_->WaitFor("Enter Your Choice:")) << console_->Screen();
  // The colour codes reach the caller as ANSI sequences.
  EXPECT_NE(caller_->received().find("\x1B["), std::string::npos);
  ASSERT_TRUE(caller_->Type("q"));
  ASSERT_TRUE(caller_->WaitFor("[MORE]")) << caller_->Screen();
  ASSERT_TRUE(caller_->Type(" "));
  ASSERT_TRUE(caller_->WaitFor("Goodbye, my friend.")) << caller_->Screen();
  EXPECT_EQ(console_->WaitExit(), 0);
}

TEST_F(DocklogSerial, TelnetCallerGetsTheOfferFirstAndItsCommandsAreNotKeys) {
  Start(",telnet,utf8");
  ASSERT_TRUE(caller_->WaitFor("Enter Your Choice:")) << caller_->Screen();
  EXPECT_EQ(caller_->received().rfind("\xFF\xFB\x00", 0), 0u);
  // A client's answer to the offer, then the key.
  ASSERT_TRUE(caller_->Type(std::string("\xFF\xFD\x01\xFF\xFD\x03q", 7)));
  ASSERT_TRUE(caller_->WaitFor("[MORE]")) << caller_->Screen();
}

TEST_F(DocklogSerial, HangingUpAtTheMenuEndsTheSessionWithCodeZero) {
  Start("");
  ASSERT_TRUE(caller_->WaitFor("Enter Your Choice:")) << caller_->Screen();
  caller_->HangUp();
  EXPECT_EQ(console_->WaitExit(10000), 0);
}

TEST_F(DocklogSerial, LoadedFossilServesTheCaller) {
  game_.AppendLine("NODE1.DAT", "FOSSIL");
  Start(",utf8", {"PC_FOSSIL=1"});
  ASSERT_TRUE(caller_->WaitFor("Enter Your Choice:")) << caller_->Screen();
  ASSERT_TRUE(caller_->Type("q"));
  ASSERT_TRUE(caller_->WaitFor("[MORE]")) << caller_->Screen();
  EXPECT_EQ(console_->Screen().find("Fossil was not initialized"), std::string::npos);
}

TEST_F(DocklogSerial, FossilConfiguredButNotLoadedIsReportedOnTheConsole) {
  game_.AppendLine("NODE1.DAT", "FOSSIL");
  Start("");
  EXPECT_TRUE(
      console_->WaitFor("Fossil was not initialized properly! You should change to INTERNAL"))
      << console_->Screen();
}

}  // namespace
