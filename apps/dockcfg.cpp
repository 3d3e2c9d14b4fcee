// DOCKCFG: the sysop's installer, run at the local console in the IGM's own directory.
#include <cstdio>

#include "installer/installer_menu.h"
#include "installer/installer_state.h"
#include "platform/halt.h"
#include "platform/real_machine.h"

int main() {
  pc::RealMachineOptions options;
  options.dos_program_name = std::string(dl::kInstallerProgramName);
  pc::RealMachine machine(options);
  // Without a terminal nobody could answer its questions: it would wait for ever.
  if (!machine.has_console_terminal()) {
    std::fputs(
        "dockcfg: the installer needs a terminal: standard input and output are not one "
        "(PC_CONSOLE can name a terminal device)\n",
        stderr);
    pc::Halt(1);
  }
  dl::RunInstaller();
  pc::Halt(0);
}
