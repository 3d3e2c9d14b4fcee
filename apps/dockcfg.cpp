// DOCKCFG: the sysop's installer, run at the local console in the IGM's own directory.
#include "installer/installer_menu.h"
#include "installer/installer_state.h"
#include "platform/halt.h"
#include "platform/real_machine.h"

int main() {
  pc::RealMachineOptions options;
  options.dos_program_name = std::string(dl::kInstallerProgramName);
  pc::RealMachine machine(options);
  dl::RunInstaller();
  pc::Halt(0);
}
