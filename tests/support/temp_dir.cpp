/*
 * TempDir makes a fresh directory with mkdtemp and removes it, contents and all, when destroyed.
 * It first gives the owner full rights on everything inside so that read-only entries do not stop
 * the removal. WriteFile and ReadFile address files by names relative to it through PathOf.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testing_support {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix, const fs::path& parent) {
  const fs::path where = parent.empty() ? fs::temp_directory_path() : parent;
  std::string pattern = (where / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp overwrites the XXXXXX in place, which is why it gets the string's own buffer.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Read-only files and directories inside must not keep the directory from going.
  for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
    // Errors are ignored here and in remove_all, so a destructor never throws.
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::PathOf(std::string_view name) const {
  return (fs::path(path_) / fs::path(name)).string();
}

std::string TempDir::WriteFile(std::string_view name, std::string_view bytes) const {
  const fs::path target = PathOf(name);
  // Makes any directories a nested name needs, as in "MAIL/MAIL3.DAT".
  fs::create_directories(target.parent_path());
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return target.string();
}

std::optional<std::string> TempDir::ReadFile(std::string_view name) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  // When the file cannot be opened.
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace testing_support
