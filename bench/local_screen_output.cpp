// Local screen output: how fast the echo writer fills the door window, and what a console frame
// costs (time and bytes) when nothing, one line or the whole screen changed.
#include <chrono>
#include <cstdio>
#include <string>

#include "door/local_ansi.h"
#include "platform/console_render.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"

namespace {

// Wall time since start, in seconds as a double.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  pc::MemoryTextScreen screen;
  pc::Machine machine;
  machine.screen = &screen;
  pc::MachineScope scope(machine);
  screen.SetWindow(pc::Window{1, 1, 80, 24});

  // The door's output arrives one character at a time.
  const std::string line = "\x1b[1;33mTrader \x1b[0;36mname\x1b[37m: the quick brown fox\r\n";
  const int kLines = 200000;
  auto start = std::chrono::steady_clock::now();
  size_t chars = 0;
  for (int i = 0; i < kLines; ++i) {
    // Each character goes in as its own one-character view, so every escape sequence arrives split
    // across calls; the view points at c, which lives through the call.
    for (char c : line) dl::EchoWrite(std::string_view(&c, 1));
    chars += line.size();
  }
  const double echo_s = SecondsSince(start);
  std::printf("echo writer: %.1f million characters/s (%zu characters, one per call)\n",
              chars / echo_s / 1e6, chars);

  pc::ConsoleRenderer renderer;
  // An untimed render with the same arguments the timed frames use, so every case starts from a
  // picture already rendered once.
  renderer.Render(screen.Memory(), 1, 1, 0x0D0E, 16);
  const int kFrames = 20000;
  struct Case {
    const char* name;
    int lines_changed;
  } cases[] = {{"nothing changed", 0}, {"one line changed", 1}, {"whole screen changed", 25}};
  for (const Case& c : cases) {
    size_t bytes = 0;
    start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
      for (int row = 0; row < c.lines_changed; ++row) {
        for (int col = 0; col < 80; ++col) {
          screen.Memory()[pc::CellOffset(col + 1, row + 1)] =
              static_cast<uint8_t>('A' + (f + col) % 26);
          screen.Memory()[pc::CellOffset(col + 1, row + 1) + 1] =
              static_cast<uint8_t>(f % 2 ? 0x1F : 0x4E);
        }
      }
      // Bytes are summed over all frames and divided by kFrames for the mean per frame.
      bytes += renderer.Render(screen.Memory(), 1, 1, 0x0D0E, 16).size();
    }
    const double s = SecondsSince(start);
    std::printf("console frame, %-20s: %8.2f us/frame, %6zu bytes/frame\n", c.name,
                s / kFrames * 1e6, bytes / kFrames);
  }
  return 0;
}
