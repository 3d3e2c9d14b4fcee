// A fresh directory for one test's files: made under a parent (the system's temporary directory
// unless another is named) and removed afterwards with everything in it, read-only files too.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace testing_support {

class TempDir {
 public:
  // The directory's name is the prefix and a few random characters.
  explicit TempDir(std::string_view prefix = "game", const std::filesystem::path& parent = {});
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }  // the Linux path
  // The Linux path of a name inside the directory ("MAIL/MAIL3.DAT").
  std::string PathOf(std::string_view name) const;
  // Puts a file in place byte for byte, making its directories; answers its Linux path.
  std::string WriteFile(std::string_view name, std::string_view bytes) const;
  // The whole content of a file, or nullopt when it is not there.
  std::optional<std::string> ReadFile(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace testing_support
