// The mail paths on two machines: the door killed at each call of a mail reading on one mount and
// the next session run on the other, and a reply from each machine at once while one appender
// stalls. CRASH_POINTS=all (tools/crashpoints.sh) runs them; the suite leaves them to it.
#include <gtest/gtest.h>

#include <string>

#include "tests/crash/crash_paths.h"
#include "tests/crash/crash_session.h"
#include "tests/crash/replies_at_once.h"
#include "tests/gluster/gluster_volume.h"

namespace gluster {
namespace {

class TwoMountsMailCrash : public TwoMountsTest {
 protected:
  void SetUp() override {
    if (crash::StracePath().empty())
      GTEST_SKIP() << "strace is not installed or may not trace here";
    if (!crash::FullRun()) GTEST_SKIP() << "CRASH_POINTS=all runs it (tools/crashpoints.sh)";
    TwoMountsTest::SetUp();
  }
  void TearDown() override { crash::SetGameParents({}, {}); }
};

TEST_F(TwoMountsMailCrash, EveryCallOfAMailPathKilledOnOneMachineAndReadOnTheOther) {
  crash::SetGameParents(Volume().mount_a(), Volume().mount_b());
  for (const crash::NamedPath& named : crash::AllPaths()) {
    if (named.path.name.find("mail") == std::string::npos &&
        named.path.name.find("reply") == std::string::npos) {
      continue;
    }
    const crash::CleanRun clean = crash::Count(named.path);
    ASSERT_TRUE(clean.broken.empty()) << crash::Joined(clean.broken);
    crash::Finding finding;
    for (const crash::Fault& fault : crash::EveryFault(clean.points, false)) {
      crash::RunFault(named.path, clean, fault, finding);
    }
    crash::Report(named.path.name + " (GlusterFS, next session on the other mount)",
                  clean.points.size(), finding, false);
  }
}

TEST_F(TwoMountsMailCrash, AReplyFromEachMachineAtOnceWithOneAppenderStalled) {
  const crash::RepliesAtOnce result =
      crash::ReplyFromTwoNodesAtOnce(Volume().mount_a(), Volume().mount_b(), 5000);
  crash::Finding finding{
      .runs = 1, .injected = 1, .held = result.broken.empty() ? 1 : 0, .broken = {}};
  for (const std::string& what : result.broken) finding.broken.push_back("stall 5 s: " + what);
  crash::Report("two replies at once from two machines, one appender stalled (GlusterFS)", 1,
                finding, false);
}

}  // namespace
}  // namespace gluster
