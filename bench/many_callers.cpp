// Callers on `listen` lines, all nodes on one game directory, each alternating V (the report) and
// a key back to the menu as fast as its door answers: key to screen p50, p99 and worst, screens
// a second, and processor time per active caller; TRADER.DAT is checked record by record after
// each run. The key's own 20 ms wait (for the rest of an escape sequence) is in every figure.
//   bench_many_callers [--gap MS] [seconds per run, default 10] [callers ..., default 1 8 32 64]
// --gap: each caller looks at each screen for MS before its next key (a person's pace).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "caller_crowd.h"
#include "gamedata/trader_record.h"

using namespace bench;

int main(int argc, char** argv) {
  const CrowdArguments arguments = ParseCrowdArguments(argc, argv);
  const int gap_ms = arguments.gap_ms;
  const int first = arguments.first;
  const double seconds = arguments.seconds;
  std::vector<int> counts;
  for (int i = first + 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1, 8, 32, 64};
  int failures = 0;
  std::printf("callers on listen lines, one game directory, %.0f s a run, %d ms on each screen\n",
              seconds, gap_ms);
  for (const int callers : counts) {
    const Game game(200, 20, callers);
    const std::string before = ReadFile(game.path() / "TRADER.DAT");
    const CrowdFigures figures =
        RunCrowd(std::vector<fs::path>(static_cast<size_t>(callers), game.path()), seconds, gap_ms);
    if (!ReportCrowd("one disk", figures, before, game.path() / "TRADER.DAT",
                     dl::kTraderRecordSize)) {
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
