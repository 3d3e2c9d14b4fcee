// What a half-second busy wait costs on the real machine: the wall time it takes and the
// processor time the process spends meanwhile (the target is under 5% of one core).
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "util/clock_time.h"

// Installs the real clock and idle through MachineScope, so each WaitCentiseconds call below runs
// on actual time and actual pauses; ten waits are timed one after another.
int main() {
  pc::RealClock clock;
  pc::RealIdle idle;
  pc::MachineScope scope(pc::Machine{.clock = &clock, .idle = &idle});

  constexpr int kWaits = 10;
  // 50 centiseconds is 0.5 s per wait.
  constexpr int32_t kWaitCs = 50;
  double worst_share = 0.0;
  double total_wall = 0.0;
  double total_cpu = 0.0;
  for (int i = 0; i < kWaits; ++i) {
    const auto wall_start = std::chrono::steady_clock::now();
    // std::clock counts the process's processor time and steady_clock counts wall time, so cpu_s /
    // wall_s is the share of one core: 0.01 s of processor time over a 0.5 s wait is 2%.
    const std::clock_t cpu_start = std::clock();
    dl::WaitCentiseconds(kWaitCs);
    const double cpu_s = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    total_wall += wall_s;
    total_cpu += cpu_s;
    // The worst single wait is kept apart because the printed average divides the totals and can
    // hide one bad wait.
    if (cpu_s / wall_s > worst_share) worst_share = cpu_s / wall_s;
  }
  std::printf("WaitCentiseconds(%d) x %d\n", kWaitCs, kWaits);
  std::printf("  wall per wait     %.3f s (more than 0.50 s by definition)\n", total_wall / kWaits);
  std::printf("  cpu per wait      %.4f s\n", total_cpu / kWaits);
  std::printf("  cpu share         %.2f %% of one core (worst wait %.2f %%; target < 5 %%)\n",
              100.0 * total_cpu / total_wall, 100.0 * worst_share);
  // One RealIdle serves all ten waits, so its pause count is the total; dividing by kWaits gives
  // the count per wait.
  std::printf("  idle pauses       %llu (%.0f per wait)\n",
              static_cast<unsigned long long>(idle.pauses()),
              static_cast<double>(idle.pauses()) / kWaits);
  return 0;
}
