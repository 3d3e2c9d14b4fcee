// TRADER.DAT under contention: 8 node processes on one game directory, each loading and saving
// its own trader in a loop through the sharing-aware DOS layer for a few seconds. Prints the
// load + save pairs per second of each node and of all, and the slowest pair (a pair that had
// to wait for another node's save shows there).
//   bench_trader_contention [seconds]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/trader_file.h"
#include "platform/clock.h"
#include "platform/dos_real.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Nodes are numbered 1 to 8, and each node's number is also the index of the trader it loads and
// saves.
constexpr int kNodes = 8;

// Sent raw through a pipe from child to parent. Both sides come from one fork of one binary, so
// the layout matches.
struct NodeFigures {
  int64_t pairs = 0;
  double slowest_ms = 0;
  double total_ms = 0;
};

// Runs in the forked child and leaves only through _exit, so the child never returns into the
// parent's fork loop. Exit code 2 means chdir failed and 3 a short write.
[[noreturn]] void RunNode(const fs::path& game, int node, double seconds, int out_fd) {
  if (chdir(game.c_str()) != 0) _exit(2);
  pc::RealClock clock;
  pc::RealIdle idle;
  pc::MemoryTextScreen screen;
  pc::RealDos dos("DOCKLOG.EXE");
  pc::Machine machine;
  machine.clock = &clock;
  machine.idle = &idle;
  machine.screen = &screen;
  machine.dos = &dos;
  pc::MachineScope scope(machine);
  NodeFigures figures;
  // The deadline is fixed once, and a pair already under way at the deadline still finishes, so a
  // run can last one pair longer.
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    const auto start = Clock::now();
    dl::LoadTrader(static_cast<int16_t>(node));
    // Adding one to SpaceBucks changes the record on every pass, so each save writes new data.
    dl::CurrentTrader().SetSpaceBucks(dl::CurrentTrader().SpaceBucks() + 1);
    dl::SaveTrader(static_cast<int16_t>(node));
    // The time covers the load and the save together.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    figures.slowest_ms = std::max(figures.slowest_ms, ms);
    figures.total_ms += ms;
    ++figures.pairs;
  }
  if (write(out_fd, &figures, sizeof figures) != sizeof figures) _exit(3);
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  char pattern[] = "/tmp/docklog-contention-XXXXXX";
  const fs::path game = fs::path(mkdtemp(pattern)) / "game";
  const std::string command =
      std::string(BENCH_BUILD_DIR) + "/mkgame " + game.string() + " --traders 200 >/dev/null";
  if (std::system(command.c_str()) != 0) return 1;

  int pipes[kNodes][2];
  std::vector<pid_t> nodes;
  for (int n = 1; n <= kNodes; ++n) {
    if (pipe(pipes[n - 1]) != 0) return 1;
    const pid_t pid = fork();
    // RunNode never returns, so only the parent reaches the close and push_back. Closing the
    // parent's write end lets a read on that pipe return 0 if the child dies before writing.
    if (pid == 0) RunNode(game, n, seconds, pipes[n - 1][1]);
    close(pipes[n - 1][1]);
    nodes.push_back(pid);
  }
  int64_t all_pairs = 0;
  double slowest = 0;
  std::printf(
      "TRADER.DAT, 200 traders, %d nodes each loading and saving its own trader for %.0f s\n",
      kNodes, seconds);
  for (int n = 1; n <= kNodes; ++n) {
    NodeFigures figures;
    // A child that exits without writing leaves got false, and then the raw waitpid status is
    // printed.
    const bool got = read(pipes[n - 1][0], &figures, sizeof figures) == sizeof figures;
    int status = 0;
    waitpid(nodes[static_cast<size_t>(n - 1)], &status, 0);
    if (!got || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::printf("  node %d ended with status %d\n", n, status);
      continue;
    }
    // Pairs per second divide by the requested seconds, not the measured time. The mean uses
    // max(pairs, 1), so a node with zero pairs prints 0 instead of dividing by zero.
    std::printf("  node %d  %8.0f pairs/s  mean %6.3f ms  slowest %7.2f ms\n", n,
                static_cast<double>(figures.pairs) / seconds,
                figures.total_ms / static_cast<double>(std::max<int64_t>(figures.pairs, 1)),
                figures.slowest_ms);
    // Only nodes that reported cleanly add to the totals.
    all_pairs += figures.pairs;
    slowest = std::max(slowest, figures.slowest_ms);
  }
  std::printf("  all     %8.0f pairs/s  slowest pair %.2f ms\n",
              static_cast<double>(all_pairs) / seconds, slowest);
  std::error_code ignored;
  // Removes the mkdtemp directory with the game inside it. The error_code overload means a failed
  // removal does not throw.
  fs::remove_all(game.parent_path(), ignored);
  return 0;
}
