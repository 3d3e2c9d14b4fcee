// Eight nodes on one game directory for a while; see soak_run.h.
#include <vector>

#include "tests/e2e/soak_run.h"

namespace e2e {
namespace {

TEST(Soak, EightNodesKeepEveryRecordAndMessageWhole) {
  SampleGameDir game({.remote_nodes = kNodes, .space_bucks = kStartBucks});
  RunSoak(game, std::vector<fs::path>(kNodes, game.path()), game.path(), "soak");
}

}  // namespace
}  // namespace e2e
