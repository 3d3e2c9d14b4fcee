// Start-up failures are the sysop's business: they go to the local screen and nowhere else.
#include "door/setup_error.h"

#include <string>

#include "door/local_ansi.h"
#include "platform/halt.h"
#include "util/clock_time.h"
#include "util/numbers.h"

namespace dl {

void ScreenWriteLine(std::string_view text) {
  ScreenWrite(text);
  ScreenWrite("\r\n");
}

void SetupError(std::string_view text) {
  std::string first = "  `0ERROR: `%";
  first.append(text);
  if (first.size() > 255) first.resize(255);
  ScreenWriteLine(first);
  ScreenWriteLine("");
  ScreenWriteLine("  `0(HINT:  `2Use `%MERICFG.EXE`2's (`0S`2)etup a node option.  You MUST");
  ScreenWriteLine("  define this node's settings!`0)");
  ScreenWriteLine("");
  WaitCentiseconds(80);
  pc::Halt(0);
}

void RuntimeError(int code) {
  ScreenWriteLine("Runtime error " + NumberText(code) + " at 0000:0000.");
  pc::Halt(code);
}

}  // namespace dl
