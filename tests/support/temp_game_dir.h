// A fresh game directory for one test in this process: a temporary directory, entered, with the
// real DOS, a fake clock and a fake idle installed meanwhile.
//
// While it lives the process's current directory is the new directory (the DOS current
// directory too) and PC_PROGRAM_DIR names it, so ProgramPath puts the program there as well;
// both are put back afterwards. Pieces passed in `pieces` (a screen, a keyboard, another
// clock...) are installed beside them; a clock or idle passed in replaces the fake one.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/dos_real.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "tests/support/temp_dir.h"

namespace pc {

class TempGameDir : public testing_support::TempDir {
 public:
  explicit TempGameDir(const Machine& pieces = {}, std::string program_name = "DOCKLOG.EXE");
  ~TempGameDir();

  RealDos& dos() { return *dos_; }
  FakeClock& clock() { return clock_; }
  FakeIdle& idle() { return idle_; }

 private:
  std::string old_cwd_;
  std::optional<std::string> old_program_dir_;
  FakeClock clock_;
  FakeIdle idle_{clock_};
  std::unique_ptr<RealDos> dos_;
  std::unique_ptr<MachineScope> scope_;
};

}  // namespace pc
