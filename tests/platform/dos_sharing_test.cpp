#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dos_real.h"
#include "tests/support/temp_game_dir.h"

namespace {

using namespace pc::dos_error;

// Another node: a child process with its own DOS that opens and closes the file when told.
class OtherNode {
 public:
  explicit OtherNode(const char* dos_version = "6.22") {
    int to_child[2] = {-1, -1};
    int to_parent[2] = {-1, -1};
    if (::pipe(to_child) != 0 || ::pipe(to_parent) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(to_parent[0]);
      ::setenv("PC_DOS_VERSION", dos_version, 1);
      Serve(to_child[0], to_parent[1]);
      ::_exit(0);
    }
    ::close(to_child[0]);
    ::close(to_parent[1]);
    out_ = to_child[1];
    in_ = to_parent[0];
  }
  ~OtherNode() {
    Ask('Q', 0, "");
    ::close(out_);
    ::close(in_);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  OtherNode(const OtherNode&) = delete;
  OtherNode& operator=(const OtherNode&) = delete;

  // Opens the file in the node's next slot; answers the DOS result.
  uint16_t Open(const std::string& path, uint8_t mode) { return Ask('O', mode, path); }
  // Closes everything the node holds.
  void CloseAll() { Ask('C', 0, ""); }

 private:
  uint16_t Ask(char command, uint8_t mode, const std::string& path) {
    std::string message{command, static_cast<char>(mode), static_cast<char>(path.size())};
    message += path;
    if (::write(out_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
      return 0xFFFF;
    }
    uint16_t result = 0xFFFF;
    if (command != 'Q' && ::read(in_, &result, sizeof result) != sizeof result) return 0xFFFF;
    return result;
  }

  static bool ReadAll(int fd, char* bytes, size_t count) {
    size_t got = 0;
    while (got < count) {
      const ssize_t n = ::read(fd, bytes + got, count - got);
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    return true;
  }

  static void Serve(int in, int out) {
    pc::RealDos dos("DOCKLOG.EXE");
    std::vector<pc::DosHandle> held;
    char head[3] = {};
    while (ReadAll(in, head, 3) && head[0] != 'Q') {
      std::string path(static_cast<uint8_t>(head[2]), '\0');
      if (!ReadAll(in, path.data(), path.size())) break;
      uint16_t result = kOk;
      if (head[0] == 'O') {
        pc::DosHandle handle = pc::kNoHandle;
        result = dos.Open(path, static_cast<uint8_t>(head[1]), handle);
        if (result == kOk) held.push_back(handle);
      } else {
        for (pc::DosHandle handle : held) dos.Close(handle);
        held.clear();
      }
      if (::write(out, &result, sizeof result) != sizeof result) break;
    }
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
};

// The DOS sharing table, held open by row and wanted open by column, in the order Compat,
// DenyAll, DenyWr, DenyRd, DenyNone with R, W, RW inside each: Y joins, N and C are refused,
// 1 and 2 join only a read-only file.
const char* const kExpected[15] = {
    "YYYNNN1NNNNN1NN",  // Compat R
    "YYYNNNNNNNNNNNN",  // Compat W
    "YYYNNNNNNNNNNNN",  // Compat RW
    "CCCNNNNNNNNNNNN",  // DenyAll R
    "CCCNNNNNNNNNNNN",  // DenyAll W
    "CCCNNNNNNNNNNNN",  // DenyAll RW
    "2CCNNNYNNNNNYNN",  // DenyWr R
    "CCCNNNNNNYNNYNN",  // DenyWr W
    "CCCNNNNNNNNNYNN",  // DenyWr RW
    "CCCNNNNYNNNNNYN",  // DenyRd R
    "CCCNNNNNNNYNNYN",  // DenyRd W
    "CCCNNNNNNNNNNYN",  // DenyRd RW
    "2CCNNNYYYNNNYYY",  // DenyNone R
    "CCCNNNNNNYYYYYY",  // DenyNone W
    "CCCNNNNNNNNNYYY",  // DenyNone RW
};

uint8_t ModeOf(int index) {
  return static_cast<uint8_t>((index / 3) << 4 | (index % 3));
}

class DosSharingTest : public ::testing::Test {
 protected:
  void SetUp() override { game_.WriteFile("TRADER.DAT", std::string(689 * 3, 'x')); }
  pc::TempGameDir game_;
};

TEST_F(DosSharingTest, EveryCellOfTheTableBetweenTwoProcesses) {
  OtherNode other;
  game_.dos().set_write_guard_wait_ms(0);  // the other node keeps its writers open
  for (int held = 0; held < 15; ++held) {
    for (int wanted = 0; wanted < 15; ++wanted) {
      ASSERT_EQ(other.Open("trader.dat", ModeOf(held)), kOk) << held;
      pc::DosHandle handle = pc::kNoHandle;
      const uint16_t result = game_.dos().Open("TRADER.DAT", ModeOf(wanted), handle);
      const bool joins = kExpected[held][wanted] == 'Y';
      EXPECT_EQ(result, joins ? kOk : kAccessDenied)
          << "held " << std::hex << int{ModeOf(held)} << " wanted " << int{ModeOf(wanted)};
      if (result == kOk) game_.dos().Close(handle);
      other.CloseAll();
    }
  }
}

TEST_F(DosSharingTest, ReadersOfAReadOnlyFileJoinACompatibilityReader) {
  std::filesystem::permissions(game_.PathOf("TRADER.DAT"), std::filesystem::perms::owner_read);
  OtherNode other;
  for (int held = 0; held < 15; held += 3) {  // the read opens only
    for (int wanted = 0; wanted < 15; wanted += 3) {
      ASSERT_EQ(other.Open("TRADER.DAT", ModeOf(held)), kOk);
      const char cell = kExpected[held][wanted];
      const bool joins = cell == 'Y' || cell == '1' || cell == '2';
      pc::DosHandle handle = pc::kNoHandle;
      const uint16_t result = game_.dos().Open("TRADER.DAT", ModeOf(wanted), handle);
      EXPECT_EQ(result, joins ? kOk : kAccessDenied)
          << "held " << std::hex << int{ModeOf(held)} << " wanted " << int{ModeOf(wanted)};
      if (result == kOk) game_.dos().Close(handle);
      other.CloseAll();
    }
  }
}

TEST_F(DosSharingTest, EveryOpenHeldCountsNotOnlyTheFirst) {
  OtherNode other;
  ASSERT_EQ(other.Open("TRADER.DAT", 0x40), kOk);  // DenyNone R
  pc::DosHandle writer = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x42, writer), kOk);  // DenyNone RW joins it
  // DenyWr R would join the first open but not the writer.
  EXPECT_EQ(other.Open("TRADER.DAT", 0x20), kAccessDenied);
  // Within one process as well.
  pc::DosHandle reader = pc::kNoHandle;
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x20, reader), kAccessDenied);
  game_.dos().Close(writer);
  EXPECT_EQ(other.Open("TRADER.DAT", 0x20), kOk);
}

TEST_F(DosSharingTest, ClosingOrEndingLetsTheFileGo) {
  pc::DosHandle handle = pc::kNoHandle;
  {
    OtherNode other;
    ASSERT_EQ(other.Open("TRADER.DAT", 0x11), kOk);  // WriteDenyAll
    EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x40, handle), kAccessDenied);
    EXPECT_EQ(game_.dos().Delete("TRADER.DAT"), kAccessDenied);
    EXPECT_EQ(game_.dos().Rename("TRADER.DAT", "OLD.DAT"), kAccessDenied);
    EXPECT_EQ(game_.dos().Create("TRADER.DAT", 0, handle), kAccessDenied);
    other.CloseAll();
    ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x20, handle), kOk);
    game_.dos().Close(handle);
    ASSERT_EQ(other.Open("TRADER.DAT", 0x11), kOk);
  }  // the other node ends without closing
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x40, handle), kOk);
  game_.dos().Close(handle);
  // The refused create above did not empty the file.
  EXPECT_EQ(game_.ReadFile("TRADER.DAT")->size(), 689u * 3);
}

TEST_F(DosSharingTest, AWriterWaitsItsTurnOnlySoLong) {
  OtherNode other;
  ASSERT_EQ(other.Open("TRADER.DAT", 0x02), kOk);  // a writer that stays open
  game_.dos().set_write_guard_wait_ms(200);
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x01, handle), kOk);
  uint16_t done = 0;
  EXPECT_EQ(game_.dos().Write(handle, "w", 1, done), kOk);
  EXPECT_EQ(done, 1);
  game_.dos().Close(handle);
}

TEST_F(DosSharingTest, AFileTakenOverByRenameIsNeverCaughtAsItIsMade) {
  // Another node makes NEW.DAT (only new, or emptying the one there), writes one byte and
  // closes it, over and over; this node takes each one over by renaming it. A rename that
  // slipped in while the file was being made would take an empty file that the maker then
  // gives up, or a whole one that the maker empties after it was taken.
  constexpr int kFiles = 3000;
  for (const bool only_new : {true, false}) {
    const pid_t maker = ::fork();
    ASSERT_GE(maker, 0);
    if (maker == 0) {
      pc::RealDos dos("DOCKLOG.EXE");
      for (int i = 0; i < kFiles; ++i) {
        pc::DosHandle handle = pc::kNoHandle;
        uint16_t made = kFileExists;
        while ((made = only_new ? dos.CreateNew("NEW.DAT", 0, handle)
                                : dos.Create("NEW.DAT", 0, handle)) == kFileExists) {
        }
        uint16_t done = 0;
        if (made != kOk || dos.Write(handle, "x", 1, done) != kOk || done != 1) ::_exit(1);
        dos.Close(handle);
      }
      ::_exit(0);
    }
    int taken = 0;
    int empty = 0;
    int status = 0;
    for (bool maker_done = false; !maker_done;) {
      maker_done = ::waitpid(maker, &status, WNOHANG) == maker;
      if (game_.dos().Rename("NEW.DAT", "TAKEN.DAT") != kOk) continue;
      ++taken;
      if (game_.ReadFile("TAKEN.DAT") != "x") ++empty;
      while (game_.dos().Delete("TAKEN.DAT") == kAccessDenied) {
      }
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(empty, 0) << "only new " << only_new;
    // Create also makes a file over one not taken yet.
    if (only_new) {
      EXPECT_EQ(taken, kFiles);
    } else {
      EXPECT_GT(taken, 0);
    }
  }
}

TEST_F(DosSharingTest, BeforeDosThreeOpensCarryNoSharing) {
  OtherNode old_dos("2.11");
  ASSERT_EQ(old_dos.Open("TRADER.DAT", 0x10), kOk);  // taken as compatibility read
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x02, handle), kOk);
  game_.dos().Close(handle);
  old_dos.CloseAll();

  OtherNode new_dos("6.22");
  ASSERT_EQ(new_dos.Open("TRADER.DAT", 0x10), kOk);  // deny all
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x02, handle), kAccessDenied);
}

}  // namespace
