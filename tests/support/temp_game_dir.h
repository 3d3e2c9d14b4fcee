// A fresh game directory for one test: made under the system's temporary directory, entered,
// and removed again, with the real DOS, a fake clock and a fake idle installed meanwhile.
//
// While it lives the process's current directory is the new directory (the DOS current
// directory too) and PC_PROGRAM_DIR names it, so ProgramPath puts the program there as well;
// both are put back afterwards. Pieces passed in `pieces` (a screen, a keyboard, another
// clock...) are installed beside them; a clock or idle passed in replaces the fake one.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/dos_real.h"
#include "platform/idle.h"
#include "platform/machine.h"

namespace pc {

class TempGameDir {
 public:
  explicit TempGameDir(const Machine& pieces = {}, std::string program_name = "DOCKLOG.EXE");
  ~TempGameDir();
  TempGameDir(const TempGameDir&) = delete;
  TempGameDir& operator=(const TempGameDir&) = delete;

  const std::string& path() const { return path_; }  // the Linux path
  // The Linux path of a name inside the directory ("MAIL/MAIL3.DAT").
  std::string PathOf(std::string_view name) const;
  // Puts a file in place byte for byte, making its directories; answers its Linux path.
  std::string WriteFile(std::string_view name, std::string_view bytes) const;
  // The whole content of a file, or nullopt when it is not there.
  std::optional<std::string> ReadFile(std::string_view name) const;

  RealDos& dos() { return *dos_; }
  FakeClock& clock() { return clock_; }
  FakeIdle& idle() { return idle_; }

 private:
  std::string old_cwd_;
  std::optional<std::string> old_program_dir_;
  std::string path_;
  FakeClock clock_;
  FakeIdle idle_{clock_};
  std::unique_ptr<RealDos> dos_;
  std::unique_ptr<MachineScope> scope_;
};

}  // namespace pc
