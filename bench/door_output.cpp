// Door output end to end: colour-code texts through Print to a caller on a FOSSIL line and to the
// local echo, in characters per second, beside what a fast modem line carries.
#include <chrono>
#include <cstdio>
#include <string>

#include "comm/fossil.h"
#include "comm/port_layer.h"
#include "door/local_ansi.h"
#include "door/output.h"
#include "door/session_info.h"
#include "platform/fossil_service.h"
#include "platform/line_backend.h"
#include "platform/machine.h"
#include "platform/serial_lines.h"
#include "platform/text_screen_memory.h"
#include "tests/support/test_session.h"
#include "util/colour_text.h"

namespace {

// A caller whose line takes everything at once and only counts it.
class CountingLine final : public pc::LineBackend {
 public:
  pc::LineRead Read(uint8_t&) override { return pc::LineRead::kNothingYet; }
  void Write(const uint8_t*, size_t size) override { bytes += size; }
  bool Carrier() override { return true; }
  bool ClearToSend() override { return true; }
  int WakeFd() const override { return -1; }
  size_t bytes = 0;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  pc::MemoryTextScreen screen;
  CountingLine line;
  pc::SerialLines lines;
  lines.Attach(1, &line);
  pc::FossilService fossil(lines, true);
  pc::Machine machine;
  machine.screen = &screen;
  machine.fossil = &fossil;
  pc::MachineScope scope(machine);
  screen.SetWindow(pc::Window{1, 1, 80, 24});

  testing_support::StartTestSession({.stacking = false});
  dl::SelectFossil();

  const std::string text = "`%Trader `!name`9: `$the quick `@brown `0fox `7jumps`r1 over`r0";
  const size_t visible = dl::StripCodes(text).size();
  for (bool local : {false, true}) {
    dl::Session().Local = local;
    line.bytes = 0;
    const int kLines = 100000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLines; ++i) dl::PrintLn(text);
    const double seconds = SecondsSince(start);
    const double chars = static_cast<double>(visible + 2) * kLines;
    std::printf("%s: %.2f million visible characters/s, %.2f bytes sent per character\n",
                local ? "local session " : "remote caller", chars / seconds / 1e6,
                line.bytes / chars);
  }
  std::printf("a 115200 bps line carries about 11520 characters/s\n");
  return 0;
}
