// The soak of eight nodes on one game directory (SOAK_SECONDS, 20 by default): each caller
// renames, views, bribes and plays BONES in a loop while a mailer appends to every player's mail
// file. Afterwards every record is whole and holds its own caller's last values, the mail files
// hold every message whole and in order, and no door gave up on a shared file.
#pragma once

#include <vector>

#include "tests/e2e/soak_caller.h"

namespace e2e {

constexpr int kNodes = 8;
constexpr int32_t kStartBucks = 50'000'000;

// Runs the soak on `game` (made with kNodes nodes and kStartBucks each). Node n works in
// node_dirs[n - 1] and the mailer in mailer_dir: the game directory itself, or the same
// directory as another machine reaches it. Prints the figures under `label`.
void RunSoak(const SampleGameDir& game, const std::vector<fs::path>& node_dirs,
             const fs::path& mailer_dir, const char* label);

}  // namespace e2e
