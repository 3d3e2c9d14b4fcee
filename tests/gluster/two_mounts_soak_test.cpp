// The soak of eight nodes split across two machines: nodes 1-4 on one mount of the volume,
// nodes 5-8 and the mailer on the other.
#include <vector>

#include "tests/e2e/soak_run.h"
#include "tests/gluster/gluster_volume.h"

namespace gluster {
namespace {

using TwoMountsSoakTest = TwoMountsTest;

TEST_F(TwoMountsSoakTest, EightNodesOnTwoMachinesKeepEveryRecordAndMessageWhole) {
  e2e::SampleGameDir game(
      {.parent = Volume().mount_a(), .remote_nodes = e2e::kNodes, .space_bucks = e2e::kStartBucks});
  const fs::path on_b = Volume().mount_b() / game.relative();
  std::vector<fs::path> node_dirs(e2e::kNodes / 2, game.path());
  node_dirs.resize(e2e::kNodes, on_b);
  e2e::RunSoak(game, node_dirs, on_b, "soak on two mounts");
}

}  // namespace
}  // namespace gluster
