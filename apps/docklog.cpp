// DOCKLOG: the planet office IGM, started by the host game in its own directory with the node
// number and the door switches on the command line.

#include "door/command_line.h"
#include "igm/docklog_flow.h"
#include "platform/real_machine.h"

int main(int argc, char** argv) {
  pc::RealMachineOptions options;
  options.dos_program_name = dl::kDocklogProgramName;
  pc::RealMachine machine(options);
  dl::SetProgramArguments(argc, argv);
  dl::RunDocklog();
}
