// Fuzz target: any bytes as the caller's output echoed on the local screen, split into calls
// at a point the input chooses, and the same bytes through the sysop screen writer.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "door/local_ansi.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::MemoryTextScreen screen;
  pc::Machine machine;
  machine.screen = &screen;
  pc::MachineScope scope(machine);
  for (int col = 0; col < pc::kScreenColumns; ++col)
    screen.Memory()[pc::CellOffset(col + 1, 25)] = '=';
  screen.SetWindow(pc::Window{1, 1, 80, 24});

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const size_t split = size == 0 ? 0 : data[0] % (size + 1);
  dl::ResetEcho();
  dl::EchoWrite(text.substr(0, split));
  dl::EchoWrite(text.substr(split));
  dl::ScreenWrite(text);

  if (screen.WhereX() < 1 || screen.WhereX() > 80 || screen.WhereY() < 1 || screen.WhereY() > 24) {
    __builtin_trap();
  }
  // The status row below the window is never written.
  for (int col = 1; col <= pc::kScreenColumns; ++col) {
    if (screen.CharAt(col, 25) != '=') __builtin_trap();
  }
  return 0;
}
