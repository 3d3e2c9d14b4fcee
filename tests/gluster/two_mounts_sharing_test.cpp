// The DOS sharing rules between two machines: two nodes on the two mounts of one volume.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "tests/gluster/gluster_volume.h"
#include "tests/support/other_node.h"
#include "tests/support/sharing_table.h"

namespace gluster {
namespace {

using namespace pc::dos_error;

// A directory of its own on the volume for each test, reached through both mounts.
class TwoMountsSharingTest : public TwoMountsTest {
 protected:
  void SetUp() override {
    TwoMountsTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    on_a_ = Volume().mount_a() / name;
    on_b_ = Volume().mount_b() / name;
    fs::create_directories(on_a_);
    std::ofstream(on_a_ / "TRADER.DAT") << std::string(689 * 3, 'x');
  }
  void TearDown() override {
    std::error_code ignored;
    if (!on_a_.empty()) fs::remove_all(on_a_, ignored);
  }
  fs::path on_a_;
  fs::path on_b_;
};

TEST_F(TwoMountsSharingTest, EveryCellOfTheTableBetweenTwoMachines) {
  pc::OtherNode holder("6.22", on_a_.string());
  pc::OtherNode joiner("6.22", on_b_.string());
  pc::ExpectEveryCell(holder, "trader.dat", [&](uint8_t mode) {
    const uint16_t result = joiner.Open("TRADER.DAT", mode);
    joiner.CloseAll();
    return result;
  });
}

TEST_F(TwoMountsSharingTest, AKilledNodeLetsTheFileGoForTheOtherMachine) {
  pc::OtherNode holder("6.22", on_a_.string());
  pc::OtherNode other("6.22", on_b_.string());
  ASSERT_EQ(holder.Open("TRADER.DAT", pc::open_mode::kWrite | pc::open_mode::kDenyAll), kOk);
  const uint8_t read_deny_none = pc::open_mode::kRead | pc::open_mode::kDenyNone;
  ASSERT_EQ(other.Open("TRADER.DAT", read_deny_none), kAccessDenied);
  holder.Kill();
  // The volume drops a dead client's locks as its files close; allow a loaded machine time.
  uint16_t result = kAccessDenied;
  for (int tries = 0; tries < 100 && result == kAccessDenied; ++tries) {
    result = other.Open("TRADER.DAT", read_deny_none);
    if (result == kAccessDenied) ::usleep(100000);
  }
  EXPECT_EQ(result, kOk);
}

// The gate of a node stopped half way through an open on one machine holds up an open on the
// other only for the gate's wait, and lets it in once it goes.
TEST_F(TwoMountsSharingTest, AGateHeldOnOneMachineRefusesAnOpenOnTheOtherUntilItGoes) {
  pc::OtherNode stopped("6.22", on_a_.string());
  pc::OtherNode other("6.22", on_b_.string());
  ASSERT_EQ(stopped.HoldGate("TRADER.DAT"), kOk);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(other.Open("TRADER.DAT", pc::open_mode::kRead | pc::open_mode::kDenyWrite),
            kAccessDenied);
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 5.0);
  stopped.CloseAll();
  EXPECT_EQ(other.Open("TRADER.DAT", pc::open_mode::kRead | pc::open_mode::kDenyWrite), kOk);
}

// Not a test: the lock calls of an open between the two machines, printed. Run by hand with
//   build/tests/test_gluster --gtest_also_run_disabled_tests
//       --gtest_filter='*DISABLED_LockCallsPerOpen*'
// SHARING_OPENS_BEFORE may name a build of bench_sharing_opens from another commit to compare.
TEST_F(TwoMountsSharingTest, DISABLED_LockCallsPerOpen) {
  std::vector<std::string> benches = {std::string(TEST_BUILD_DIR) + "/bench/bench_sharing_opens"};
  if (const char* before = std::getenv("SHARING_OPENS_BEFORE"))
    benches.insert(benches.begin(), before);
  for (const std::string& bench : benches) {
    std::printf("%s on %s, holder on the other mount\n", bench.c_str(), on_a_.c_str());
    std::fflush(stdout);
    const std::string command = bench + " " + on_a_.string() + " 200 " + on_b_.string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
}

}  // namespace
}  // namespace gluster
