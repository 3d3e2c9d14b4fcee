// bench_many_callers over two mounts of one GlusterFS volume, each mount standing for a machine:
// the first half of the nodes on one, the rest on the other, all on one game directory. Needs
// what test_gluster needs (root, /dev/fuse, glusterd); says why and ends with 0 where it cannot
// run.
//   bench_many_callers_gluster [--gap MS] [seconds, default 10] [callers, default 16]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "caller_crowd.h"
#include "gamedata/trader_record.h"
#include "tests/gluster/gluster_volume.h"

using namespace bench;

int main(int argc, char** argv) {
  const CrowdArguments arguments = ParseCrowdArguments(argc, argv);
  const int gap_ms = arguments.gap_ms;
  const int first = arguments.first;
  const double seconds = arguments.seconds;
  const int callers = argc > first + 1 ? std::atoi(argv[first + 1]) : 16;
  const gluster::GlusterVolume volume;
  if (!volume.ready()) {
    std::printf("GlusterFS %s: %s\n", volume.unavailable() ? "cannot run here" : "did not come up",
                volume.why_not().c_str());
    return volume.unavailable() ? 0 : 1;
  }
  std::printf(
      "one GlusterFS volume mounted twice in %.1f s; %d callers, half on each mount, "
      "%.0f s, %d ms on each screen\n",
      volume.setup_seconds(), callers, seconds, gap_ms);
  int failures = 0;
  {
    const Game game(200, 20, callers, volume.mount_a());
    const fs::path on_b = volume.mount_b() / game.path().lexically_relative(volume.mount_a());
    std::vector<fs::path> node_dirs(static_cast<size_t>(callers) / 2, game.path());
    node_dirs.resize(static_cast<size_t>(callers), on_b);
    const std::string before = ReadFile(game.path() / "TRADER.DAT");
    const CrowdFigures figures = RunCrowd(node_dirs, seconds, gap_ms);
    if (!ReportCrowd("gluster", figures, before, on_b / "TRADER.DAT", dl::kTraderRecordSize)) {
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
