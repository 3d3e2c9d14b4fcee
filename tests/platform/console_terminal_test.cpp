#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/clock.h"
#include "platform/console_keyboard.h"
#include "platform/console_presenter.h"
#include "platform/console_render.h"
#include "platform/console_terminal.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "tests/support/read_until_quiet.h"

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
  std::string ReadMaster() const { return testing_support::ReadUntilQuiet(master_, 100); }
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

// A terminal that goes away is noticed once, whichever way it shows: a hung-up pty (POLLHUP,
// reads fail with EIO) or input that has ended (POLLIN|POLLHUP, reads answer 0).
TEST_F(PtyTest, KeyboardLetsGoOfATerminalThatHasGoneOnce) {
  FakeClock clock;
  FakeIdle idle(clock);
  MachineScope scope(Machine{.clock = &clock, .idle = &idle});
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  struct Case {
    const char* note;
    int in_fd;
    int close_fd;
  } cases[] = {{"the terminal closed", slave_, master_},
               {"the input ended", pipe_fds[0], pipe_fds[1]}};
  for (const Case& c : cases) {
    int hangups = 0;
    ConsoleKeyboard keyboard(c.in_fd, [&] { ++hangups; });
    EXPECT_FALSE(keyboard.KeyWaiting()) << c.note;
    close(c.close_fd);
    for (int pass = 0; pass < 100; ++pass) EXPECT_FALSE(keyboard.KeyWaiting()) << c.note;
    EXPECT_EQ(hangups, 1) << c.note;
    // A wait for a key nobody can press ends with no key.
    EXPECT_TRUE(keyboard.Gone()) << c.note;
    const KeyEvent none = keyboard.ReadKey();
    EXPECT_EQ(none.ch, 0) << c.note;
    EXPECT_EQ(none.scan, 0) << c.note;
  }
  master_ = -1;
  close(pipe_fds[0]);
}

// Keys the program does not take leave the rest in the terminal: a long paste stays bounded.
TEST_F(PtyTest, KeyboardReadsNoFurtherAheadThanABoundOfKeys) {
  FakeClock clock;
  FakeIdle idle(clock);
  MachineScope scope(Machine{.clock = &clock, .idle = &idle});
  ASSERT_TRUE(EnterRawMode(slave_, slave_));
  ConsoleKeyboard keyboard(slave_);
  const std::string paste(2000, 'p');
  ASSERT_EQ(write(master_, paste.data(), paste.size()), static_cast<ssize_t>(paste.size()));
  for (int pass = 0; pass < 200; ++pass) EXPECT_TRUE(keyboard.KeyWaiting() || pass == 0);
  int unread = 0;
  ASSERT_EQ(ioctl(slave_, FIONREAD, &unread), 0);
  EXPECT_GE(unread, static_cast<int>(paste.size() - 2 * kKeysAhead));
  // Every key still comes, in order.
  std::string got;
  for (int pass = 0; pass < 100'000 && got.size() < paste.size(); ++pass) {
    if (keyboard.KeyWaiting()) got.push_back(static_cast<char>(keyboard.ReadKey().ch));
  }
  EXPECT_EQ(got, paste);
}

// A terminal paused by its user (XOFF, as Ctrl-S does) takes nothing; the presenter is never held
// in a write, keeps at most one frame unsent, and draws the latest screen once it reads again.
TEST_F(PtyTest, APausedTerminalHoldsUpNothingAndCatchesUpWithTheLatestScreen) {
  termios settings{};
  ASSERT_EQ(tcgetattr(slave_, &settings), 0);
  cfmakeraw(&settings);
  settings.c_iflag |= IXON;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
  ASSERT_EQ(write(master_, "\x13", 1), 1);  // XOFF: the terminal stops taking output
  NonBlockingWriter writer(slave_);
  ConsolePresenter presenter(writer);
  std::array<uint8_t, kScreenBytes> memory{};
  size_t most_unsent = 0;
  for (int frame = 0; frame < 200; ++frame) {
    // Every cell changes in every frame; the last one reads LATEST in its first cells.
    const std::string text = frame == 199 ? "LATEST" : "frame" + std::to_string(frame);
    for (int cell = 0; cell < kScreenBytes / 2; ++cell) {
      memory[cell * 2] = static_cast<uint8_t>(cell < static_cast<int>(text.size())
                                                  ? text[static_cast<size_t>(cell)]
                                                  : 'a' + (frame + cell) % 26);
      memory[cell * 2 + 1] = static_cast<uint8_t>(1 + frame % 15);
    }
    presenter.Draw(memory.data(), 1, 1, 0x0607, 16);
    most_unsent = std::max(most_unsent, presenter.unsent());
  }
  EXPECT_GT(presenter.unsent(), 0u) << "the paused terminal took everything?";
  EXPECT_LT(most_unsent, 64u * 1024u) << "more than a frame kept back";
  ASSERT_EQ(write(master_, "\x11", 1), 1);  // XON: it reads again
  std::string shown = ReadMaster();
  for (int pass = 0; pass < 50 && presenter.unsent() > 0; ++pass) {
    presenter.Draw(memory.data(), 1, 1, 0x0607, 16);
    shown += ReadMaster();
  }
  presenter.Draw(memory.data(), 1, 1, 0x0607, 16);
  shown += ReadMaster();
  EXPECT_EQ(presenter.unsent(), 0u);
  EXPECT_NE(shown.find("LATEST"), std::string::npos) << "the latest screen was never drawn";
}

}  // namespace
}  // namespace pc
