// What an idle key wait costs under each multitasker: a local session waits one second for a
// sysop's key on the real clock and idle, and the figures show the passes of the wait loop, the
// time slices given back and the processor time the wait used.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "door/key_input.h"
#include "door/multitasker.h"
#include "door/session_info.h"
#include "igm/program_state.h"
#include "platform/clock.h"
#include "platform/dos_real.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/multitasker.h"
#include "platform/text_screen_memory.h"
#include "tests/support/late_keyboard.h"

using testing_support::LateKeyboard;

int main() {
  constexpr uint64_t kWaitMs = 1000;
  setenv("PC_DOS_VERSION", "3.30", 1);
  const struct {
    const char* name;
    pc::MultitaskerKind kind;
  } hosts[] = {{"none", pc::MultitaskerKind::kNone},
               {"desqview", pc::MultitaskerKind::kDesqview},
               {"windows", pc::MultitaskerKind::kWindows},
               {"os2", pc::MultitaskerKind::kOs2}};
  std::printf(
      "One local key wait of %.1f s per host (DOS 3.30 reported, so only the host counts)\n",
      kWaitMs / 1000.0);
  std::printf("  %-9s %10s %10s %10s %9s\n", "host", "passes", "releases", "cpu s", "cpu %");
  for (const auto& host : hosts) {
    pc::RealClock clock;
    pc::RealIdle idle;
    pc::RealDos dos("DOCKLOG.EXE");
    pc::MemoryTextScreen screen;
    pc::Multitasker multitasker(host.kind);
    LateKeyboard keyboard(clock, clock.MonotonicMs() + kWaitMs);  // a key once the wait has lasted
    pc::MachineScope scope(pc::Machine{.clock = &clock,
                                       .idle = &idle,
                                       .dos = &dos,
                                       .screen = &screen,
                                       .keyboard = &keyboard,
                                       .multitasker = &multitasker});
    dl::ResetProgramStateForTests();
    dl::Session().Local = true;
    dl::Session().StatusLineOn = true;
    dl::DetectMultitasker();
    dl::DetectDesqview();

    const auto wall_start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    dl::WaitRawKey();
    const double cpu_s = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    const double wall_s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    std::printf("  %-9s %10llu %10llu %10.4f %8.2f%%\n", host.name,
                static_cast<unsigned long long>(keyboard.polls),
                static_cast<unsigned long long>(multitasker.desqview_pauses() +
                                                multitasker.slice_releases()),
                cpu_s, 100.0 * cpu_s / wall_s);
  }
  return 0;
}
