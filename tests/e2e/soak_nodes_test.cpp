// Eight nodes on one game directory for a while; see soak_run.h.
#include <vector>

#include "tests/e2e/soak_run.h"

namespace e2e {
namespace {

TEST(Soak, EightNodesKeepEveryRecordAndMessageWhole) {
  NodesGame game(kNodes, kStartBucks);
  RunSoak(game, std::vector<fs::path>(kNodes, game.path()), game.path(), "soak");
}

}  // namespace
}  // namespace e2e
