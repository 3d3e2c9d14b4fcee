#include "tests/support/temp_game_dir.h"

#include <cstdlib>
#include <filesystem>

namespace pc {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramDirVariable = "PC_PROGRAM_DIR";

}  // namespace

TempGameDir::TempGameDir(const Machine& pieces, std::string program_name) {
  old_cwd_ = fs::current_path().string();
  if (const char* dir = std::getenv(kProgramDirVariable)) old_program_dir_ = dir;
  fs::current_path(path());
  ::setenv(kProgramDirVariable, path().c_str(), 1);
  dos_ = std::make_unique<RealDos>(std::move(program_name));
  Machine machine = pieces;
  if (machine.clock == nullptr) machine.clock = &clock_;
  if (machine.idle == nullptr) machine.idle = &idle_;
  machine.dos = dos_.get();
  scope_ = std::make_unique<MachineScope>(machine);
}

// The directory itself goes with the base, once the process has left it.
TempGameDir::~TempGameDir() {
  scope_.reset();
  dos_.reset();  // closes what a test left open
  std::error_code ignored;
  fs::current_path(old_cwd_, ignored);
  if (old_program_dir_) {
    ::setenv(kProgramDirVariable, old_program_dir_->c_str(), 1);
  } else {
    ::unsetenv(kProgramDirVariable);
  }
}

}  // namespace pc
