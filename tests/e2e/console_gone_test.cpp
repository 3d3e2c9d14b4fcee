// A sysop console that is not the door's controlling terminal (PC_CONSOLE names a pty) and goes
// away or stops reading: the door runs on for its caller, headless or without waiting for the
// terminal, without spinning or growing, and says once on standard error that the console went.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/e2e/soak_caller.h"
#include "tests/support/process_use.h"
#include "tests/support/read_until_quiet.h"
#include "tests/support/temp_dir.h"

namespace e2e {
namespace {

constexpr int32_t kBucks = 1'000'000;

using testing_support::ProcessorSeconds;

long PeakKb(pid_t pid) {
  return testing_support::StatusNumber(pid, "VmHWM");
}

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++count;
  }
  return count;
}

class ConsoleGone : public ::testing::Test {
 protected:
  ConsoleGone() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    door_ = std::make_unique<RemoteDoor>(
        game_.path(), 1,
        DoorLine{.console = ptsname(master_), .error_file = errors_.PathOf("stderr")});
  }
  ~ConsoleGone() override {
    if (master_ >= 0) close(master_);
  }
  std::string Errors() const { return ReadFileText(errors_.PathOf("stderr")); }
  static std::string ReadFileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  SampleGameDir game_{{.remote_nodes = 1, .space_bucks = kBucks}};
  testing_support::TempDir errors_;
  int master_ = -1;
  std::unique_ptr<RemoteDoor> door_;
};

TEST_F(ConsoleGone, AClosedTerminalIsDroppedOnceAndTheDoorServesItsCallerWithoutSpinning) {
  ASSERT_TRUE(door_ != nullptr);
  const Bytes before = game_.Traders();
  ASSERT_TRUE(door_->WaitFor("Enter Your Choice:", 30000)) << door_->Plain();
  // The console shows the session (its cells, drawn with their colours between the words).
  EXPECT_NE(testing_support::ReadUntilQuiet(master_, 300).find("Choice"), std::string::npos);
  close(master_);
  master_ = -1;
  door_->Pump(300);
  // An idle door at its menu costs next to nothing, console gone or not.
  const double start = ProcessorSeconds(door_->pid());
  door_->Pump(1000);
  const double share = ProcessorSeconds(door_->pid()) - start;
  EXPECT_LT(share, 0.05) << "the door spins on the closed terminal";
  std::printf("[ figure ] idle door whose console has closed: %.1f %% of a core\n", share * 100);
  ASSERT_TRUE(RenameShip(*door_, "Lantern"));
  EXPECT_EQ(Count(Errors(), "has gone; running headless"), 1u) << Errors();
  door_->Signal(SIGTERM);
  EXPECT_EQ(door_->WaitExit(10000), 0);
  ExpectRecords(before, game_.Traders(),
                {WithBucks(WithShip(Record(before, 1), "Lantern"), -1000)});
}

// The help waits for the sysop's key alone; a console that goes meanwhile cannot hold the
// caller for ever.
TEST_F(ConsoleGone, AConsoleThatGoesWhileTheHelpWaitsForItsKeyLetsTheCallerOn) {
  ASSERT_TRUE(door_ != nullptr);
  const Bytes before = game_.Traders();
  ASSERT_TRUE(door_->WaitFor("Enter Your Choice:", 30000)) << door_->Plain();
  testing_support::ReadUntilQuiet(master_, 200);
  ASSERT_EQ(write(master_, "\x1bh", 2), 2);  // Alt-H
  EXPECT_NE(testing_support::ReadUntilQuiet(master_, 500).find("Any key"), std::string::npos);
  close(master_);
  master_ = -1;
  ASSERT_TRUE(RenameShip(*door_, "Lantern"));
  door_->Signal(SIGTERM);
  EXPECT_EQ(door_->WaitExit(10000), 0);
  ExpectRecords(before, game_.Traders(),
                {WithBucks(WithShip(Record(before, 1), "Lantern"), -1000)});
}

TEST_F(ConsoleGone, AConsolePutToXoffHoldsUpNothingAndStaysSmall) {
  ASSERT_TRUE(door_ != nullptr);
  ASSERT_TRUE(door_->WaitFor("Enter Your Choice:", 30000)) << door_->Plain();
  testing_support::ReadUntilQuiet(master_, 200);
  // Flow control on, then XOFF: the terminal takes no more output.
  termios settings{};
  ASSERT_EQ(tcgetattr(master_, &settings), 0);
  settings.c_iflag |= IXON;
  ASSERT_EQ(tcsetattr(master_, TCSANOW, &settings), 0);
  ASSERT_EQ(write(master_, "\x13", 1), 1);
  const long start_kb = PeakKb(door_->pid());
  for (int round = 0; round < 20; ++round) {
    door_->Send("v");
    ASSERT_TRUE(door_->WaitFor("[MORE]")) << "round " << round;
    door_->Send(" ");
    ASSERT_TRUE(door_->WaitFor("Enter Your Choice:")) << "round " << round;
  }
  EXPECT_LT(PeakKb(door_->pid()) - start_kb, 4 * 1024);
  std::printf("[ figure ] console at XOFF through 20 reports: peak memory %ld kB (%ld kB before)\n",
              PeakKb(door_->pid()), start_kb);
  ASSERT_EQ(write(master_, "\x11", 1), 1);  // XON: it reads again and catches up
  // The door draws at its next wake, within the second of its status line.
  pollfd shown{master_, POLLIN, 0};
  EXPECT_EQ(poll(&shown, 1, 1500), 1) << "nothing drawn after XON";
  door_->Send("q");
  ASSERT_TRUE(door_->WaitFor("[MORE]"));
  door_->Send(" ");
  EXPECT_EQ(door_->WaitExit(10000), 0);
  EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace e2e
