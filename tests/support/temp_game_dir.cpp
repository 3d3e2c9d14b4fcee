#include "tests/support/temp_game_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace pc {

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgramDirVariable = "PC_PROGRAM_DIR";

}  // namespace

TempGameDir::TempGameDir(const Machine& pieces, std::string program_name) {
  old_cwd_ = fs::current_path().string();
  if (const char* dir = std::getenv(kProgramDirVariable)) old_program_dir_ = dir;
  std::string pattern = (fs::temp_directory_path() / "game-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  fs::current_path(path_);
  ::setenv(kProgramDirVariable, path_.c_str(), 1);
  dos_ = std::make_unique<RealDos>(std::move(program_name));
  Machine machine = pieces;
  if (machine.clock == nullptr) machine.clock = &clock_;
  if (machine.idle == nullptr) machine.idle = &idle_;
  machine.dos = dos_.get();
  scope_ = std::make_unique<MachineScope>(machine);
}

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
  // Read-only files and directories inside must not keep the directory from going.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempGameDir::PathOf(std::string_view name) const {
  return (fs::path(path_) / fs::path(name)).string();
}

std::string TempGameDir::WriteFile(std::string_view name, std::string_view bytes) const {
  const fs::path target = PathOf(name);
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return target.string();
}

std::optional<std::string> TempGameDir::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace pc
