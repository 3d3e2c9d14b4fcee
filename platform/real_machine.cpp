/*
 * Builds every piece of the machine, keeps ownership of each and stores a raw pointer to it in
 * machine_. The order of construction matters: clock_ and idle_ come first because the console and
 * the serial board take them, and lines_ comes before serial_ and fossil_, which share it. scope_
 * is built last, once machine_ is complete; being declared last, it is also destroyed first.
 */
#include "platform/real_machine.h"

#include <unistd.h>

#include <cstdlib>

#include "platform/console_setup.h"
#include "platform/dos_real.h"
#include "platform/fossil_service.h"
#include "platform/halt.h"
#include "platform/multitasker.h"
#include "platform/serial_board.h"
#include "platform/serial_setup.h"

namespace pc {

RealMachine::RealMachine(const RealMachineOptions& options) {
  machine_.clock = &clock_;
  machine_.idle = &idle_;
  // The local console: PC_CONSOLE, else the controlling terminal when stdio is not a line's.
  const ConsoleChoice console_choice =
      ChooseConsole(std::getenv("PC_CONSOLE"),
                    options.console_on_stdio && !StdioHeldByLine() && !ComLineOnStdio(),
                    isatty(STDIN_FILENO) != 0, isatty(STDOUT_FILENO) != 0);
  console_ =
      std::make_unique<Console>(console_choice, AdapterFromName(std::getenv("PC_ADAPTER")), idle_);
  machine_.screen = &console_->screen();
  machine_.keyboard = &console_->keyboard();
  machine_.speaker = &console_->speaker();
  dos_ = std::make_unique<RealDos>(options.dos_program_name);
  machine_.dos = dos_.get();
  // COM1-COM4 and the FOSSIL share the lines; each is opened when the program first uses it.
  lines_ = std::make_unique<SerialLines>(OpenComLine);
  // A line opened later adds its wake descriptor to idle_, so that idle waits also wake on that
  // line; a line with a negative descriptor is skipped.
  lines_->set_opened_callback([this](LineBackend& line) {
    if (line.WakeFd() >= 0) idle_.AddWakeFd(line.WakeFd());
  });
  serial_ = std::make_unique<SerialBoard>(*lines_, clock_);
  fossil_ = std::make_unique<FossilService>(*lines_, FossilLoadedFromEnvironment());
  machine_.serial = serial_.get();
  machine_.fossil = fossil_.get();
  multitasker_ = std::make_unique<Multitasker>(MultitaskerFromName(std::getenv("PC_MULTITASKER")));
  machine_.multitasker = multitasker_.get();
  scope_ = std::make_unique<MachineScope>(machine_);
  // The termination signals are installed only after the whole machine exists.
  InstallTerminationSignals();
}

RealMachine::~RealMachine() = default;

bool RealMachine::has_console_terminal() const {
  return console_->has_terminal();
}

}  // namespace pc
