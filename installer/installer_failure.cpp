/*
 * Reports a failed file operation with its DOS error number and text and an optional outcome line,
 * sounds the error, restores the underline cursor and halts with code 0.
 */
#include "installer/installer_failure.h"

#include <string>

#include "gamedata/error_log.h"
#include "installer/console_io.h"
#include "platform/halt.h"
#include "util/error_sound.h"
#include "util/numbers.h"

namespace dl {

void InstallerFailure(std::string_view what, std::string_view file, uint16_t code,
                      std::string_view outcome) {
  ConsolePrintLn("`\\  `bERROR`%: Could not " + std::string(what) + " `!" + std::string(file) +
                 "`% (DOS error " + NumberText(code) + ", " + DosErrorText(code) + ").");
  // An empty outcome prints no line.
  if (!outcome.empty()) ConsolePrintLn("  `9" + std::string(outcome));
  ConsolePrintLn("");
  ErrorSound();
  UnderlineCursorShape();
  pc::Halt(0);
}

}  // namespace dl
