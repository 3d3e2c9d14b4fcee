// Nodes that may not write a file open it without the sharing gate (which is a write lock).
// They are kept to the table all the same, among themselves and beside nodes under the gate.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/dos_real.h"
#include "tests/support/other_node.h"
#include "tests/support/temp_game_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace pc::dos_error;

constexpr int kRoot = 0;
constexpr int kNobody = 65534;

class GatelessSharingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run nodes as another user";
    game_.WriteFile("TRADER.DAT", std::string(689 * 3, 'x'));
    fs::permissions(game_.path(), fs::perms::all);
    fs::permissions(game_.PathOf("TRADER.DAT"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  pc::TempGameDir game_;
};

TEST_F(GatelessSharingTest, ANodeThatMayNotWriteTheFileIsKeptToTheTable) {
  pc::OtherNode other("6.22", "", kNobody);
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(other.Open("TRADER.DAT", 0x10), kOk);  // DenyAll R
  EXPECT_EQ(game_.dos().Open("TRADER.DAT", 0x40, handle), kAccessDenied);
  other.CloseAll();
  ASSERT_EQ(game_.dos().Open("TRADER.DAT", 0x10, handle), kOk);
  EXPECT_EQ(other.Open("TRADER.DAT", 0x40), kAccessDenied);
  // the open after it judges the close
  (void)game_.dos().Close(handle);
  EXPECT_EQ(other.Open("TRADER.DAT", 0x40), kOk);
}

TEST_F(GatelessSharingTest, TwoNodesNeverHoldTheFileDenyAllAtOnce) {
  // Both nodes open the file deny-all over and over at the same time; shared counters see
  // whether both ever held it together.
  struct Case {
    const char* nodes;
    int users[2];
  };
  const Case kCases[] = {{"both without the gate", {kNobody, kNobody}},
                         {"one under the gate, one without", {kRoot, kNobody}}};
  constexpr int kOpens = 10000;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.nodes);
    void* memory = ::mmap(nullptr, 3 * sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    auto* counters = new (memory) std::atomic<int>[3] {};
    std::atomic<int>& holders = counters[0];
    std::atomic<int>& overlaps = counters[1];
    std::atomic<int>& joins = counters[2];
    pid_t nodes[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
      nodes[i] = ::fork();
      if (nodes[i] != 0) continue;
      const int user = c.users[i];
      if (::setgid(static_cast<gid_t>(user)) != 0 || ::setuid(static_cast<uid_t>(user)) != 0) {
        ::_exit(127);
      }
      pc::RealDos dos("DOCKLOG.EXE");
      for (int k = 0; k < kOpens; ++k) {
        pc::DosHandle handle = pc::kNoHandle;
        if (dos.Open("TRADER.DAT", 0x10, handle) != kOk) continue;
        if (holders.fetch_add(1) != 0) ++overlaps;
        ++joins;
        ::sched_yield();
        holders.fetch_sub(1);
        // the holder only held
        (void)dos.Close(handle);
      }
      ::_exit(0);
    }
    for (pid_t node : nodes) {
      int status = 0;
      ASSERT_EQ(::waitpid(node, &status, 0), node);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_GT(joins.load(), 0);
    ::munmap(memory, 3 * sizeof(std::atomic<int>));
  }
}

}  // namespace
