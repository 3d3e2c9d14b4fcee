// The real PC: every piece of the machine wired to Linux, chosen by the environment
// (see the README for the PC_* variables). A program's main() builds one and runs.
#pragma once

#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace pc {

class Console;
class RealDos;
class SerialLines;
class SerialBoard;
class FossilService;
class Multitasker;

struct RealMachineOptions {
  // False when a caller's line is on stdin/stdout: the console is then headless unless
  // PC_CONSOLE names a device.
  bool console_on_stdio = true;
  // The program's DOS name for ProgramPath ("DOCKLOG.EXE"); empty: the executable's name.
  std::string dos_program_name;
};

class RealMachine {
 public:
  explicit RealMachine(const RealMachineOptions& options = {});
  ~RealMachine();
  RealMachine(const RealMachine&) = delete;
  RealMachine& operator=(const RealMachine&) = delete;

  RealIdle& real_idle() { return idle_; }
  // False when the local console is headless (no terminal on stdio, PC_CONSOLE none or a device
  // that cannot be opened).
  bool has_console_terminal() const;

 private:
  RealClock clock_;
  RealIdle idle_;
  Machine machine_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<RealDos> dos_;
  std::unique_ptr<SerialLines> lines_;
  std::unique_ptr<SerialBoard> serial_;
  std::unique_ptr<FossilService> fossil_;
  std::unique_ptr<Multitasker> multitasker_;
  std::unique_ptr<MachineScope> scope_;
};

}  // namespace pc
