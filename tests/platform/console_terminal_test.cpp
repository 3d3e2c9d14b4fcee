#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/clock.h"
#include "platform/console_keyboard.h"
#include "platform/console_render.h"
#include "platform/console_terminal.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace pc {
namespace {

// A pseudo-terminal: the test plays the terminal on the master side, the console is the slave.
class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
  }
  void TearDown() override {
    RestoreConsole();
    close(slave_);
    close(master_);
  }
  bool Canonical() const {
    termios t{};
    tcgetattr(slave_, &t);
    return (t.c_lflag & ICANON) != 0 && (t.c_lflag & ECHO) != 0;
  }
  std::string ReadMaster() const {
    std::string out;
    char buf[256];
    pollfd fd{master_, POLLIN, 0};
    while (poll(&fd, 1, 100) > 0) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
    }
    return out;
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(PtyTest, RawModeAndBackWithTheScreenKept) {
  ASSERT_TRUE(Canonical());
  ASSERT_TRUE(EnterRawMode(slave_, slave_));
  EXPECT_FALSE(Canonical());
  RestoreConsole();
  EXPECT_TRUE(Canonical());
  const std::string restore = ReadMaster();
  EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);  // cursor shown again
  EXPECT_NE(restore.find("\x1b[?7h"), std::string::npos);   // wrapping back on
  EXPECT_EQ(restore.find("\x1b[2J"), std::string::npos);    // the last screen stays
  EXPECT_EQ(restore.find("\x1b[?1049"), std::string::npos);
  RestoreConsole();  // a second time changes nothing
  EXPECT_EQ(ReadMaster(), "");
  const int not_a_terminal = open("/dev/null", O_RDONLY);
  EXPECT_FALSE(EnterRawMode(not_a_terminal, slave_));
  close(not_a_terminal);
}

TEST_F(PtyTest, FatalSignalRestoresTheTerminalThenEndsTheProgram) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (!EnterRawMode(slave_, slave_)) _exit(3);
    raise(SIGSEGV);
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_TRUE(Canonical());
  EXPECT_NE(ReadMaster().find("\x1b[?25h"), std::string::npos);
}

TEST_F(PtyTest, KeyboardReadsTheTerminalsKeys) {
  FakeClock clock;
  FakeIdle idle(clock);
  Machine m;
  m.clock = &clock;
  m.idle = &idle;
  MachineScope scope(m);
  ASSERT_TRUE(EnterRawMode(slave_, slave_));
  bool hung_up = false;
  ConsoleKeyboard keyboard(slave_, [&] { hung_up = true; });
  EXPECT_FALSE(keyboard.KeyWaiting());
  const std::string typed = "\x1b[Aq\r";
  ASSERT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const KeyEvent up = keyboard.ReadKey();
  EXPECT_EQ(up.ch, 0);
  EXPECT_EQ(up.scan, scan::kUp);
  EXPECT_EQ(keyboard.ReadKey().ch, 'q');
  const KeyEvent enter = keyboard.ReadKey();
  EXPECT_EQ(enter.ch, '\r');  // raw: no translation to a line feed
  EXPECT_EQ(enter.scan, scan::kEnter);
  EXPECT_FALSE(hung_up);
}

}  // namespace
}  // namespace pc
