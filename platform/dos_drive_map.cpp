#include "platform/dos_drive_map.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace pc {

namespace {

char UpperChar(char c) {
  // ASCII letters only; every other byte passes unchanged.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameNameAnyCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

std::vector<std::string> SplitLinux(std::string_view path) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < path.size()) {
    const size_t slash = path.find('/', i);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    // Empty names are skipped, so "/" splits to no names at all and root "/" matches every path at
    // depth 0.
    if (end > i) names.emplace_back(path.substr(i, end - i));
    i = end + 1;
  }
  return names;
}

std::string Normalised(std::string_view linux_dir) {
  std::filesystem::path p(linux_dir);
  if (p.is_relative()) p = std::filesystem::current_path() / p;
  // lexically_normal folds "." and ".." without looking at the disk; the loop then drops a
  // trailing slash but keeps a lone "/" ("/srv/bbs/" becomes "/srv/bbs").
  std::string text = p.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperChar(c);
  return out;
}

std::string JoinLinux(const std::string& root, const std::vector<std::string>& names) {
  std::string path = root;
  for (const std::string& name : names) {
    // Keeps a root of "/" from giving "//name".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
  }
  return path;
}

DosDriveMap::DosDriveMap() {
  roots_[kDriveC] = "/";
}

DosDriveMap DosDriveMap::FromEnvironment() {
  DosDriveMap map;
  std::string variable = "PC_DRIVE_A";
  for (uint8_t drive = 0; drive < kDriveCount; ++drive) {
    // Only the last letter changes: drive 3 reads PC_DRIVE_D. An empty value is skipped, so it
    // leaves C: at its default rather than removing it.
    variable.back() = static_cast<char>('A' + drive);
    if (const char* value = std::getenv(variable.c_str()); value != nullptr && *value != 0) {
      map.SetRoot(drive, value);
    }
  }
  return map;
}

void DosDriveMap::SetRoot(uint8_t drive, std::string_view linux_dir) {
  if (drive >= kDriveCount) return;
  roots_[drive] = linux_dir.empty() ? std::string() : Normalised(linux_dir);
}

int DosDriveMap::DriveOf(std::string_view linux_path, std::vector<std::string>* rest) const {
  const std::vector<std::string> names = SplitLinux(Normalised(linux_path));
  int best = -1;
  size_t best_depth = 0;
  for (uint8_t drive = 0; drive < kDriveCount; ++drive) {
    if (!HasDrive(drive)) continue;
    const std::vector<std::string> root = SplitLinux(roots_[drive]);
    if (root.size() > names.size()) continue;
    if (!std::equal(root.begin(), root.end(), names.begin())) continue;
    // The deepest root wins; among equals the earlier letter (C: before a D: mapped to /).
    if (best < 0 || root.size() > best_depth) {
      best = drive;
      best_depth = root.size();
    }
  }
  if (best >= 0 && rest != nullptr) rest->assign(names.begin() + best_depth, names.end());
  return best;
}

std::string DosDriveMap::ToDos(std::string_view linux_path) const {
  std::vector<std::string> rest;
  int drive = DriveOf(linux_path, &rest);
  if (drive < 0) {
    drive = kDriveC;
    // Example: with C: mapped to /home/pc, "/tmp/x" matches no drive and comes out as "C:\TMP\X".
    rest = SplitLinux(Normalised(linux_path));
  }
  std::string text = std::string(1, static_cast<char>('A' + drive)) + ":";
  if (rest.empty()) return text + "\\";
  for (const std::string& name : rest) text += "\\" + UpperAscii(name);
  return text;
}

DosPathParts SplitDosPath(std::string_view path) {
  DosPathParts parts;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = UpperChar(path[0]);
    // A non-letter before the colon gives kDriveCount, an invalid drive, which differs from -1 (no
    // drive named).
    parts.drive = (letter >= 'A' && letter <= 'Z') ? letter - 'A' : kDriveCount;
    path.remove_prefix(2);
  }
  auto separator = [](char c) { return c == '\\' || c == '/'; };
  parts.absolute = !path.empty() && separator(path[0]);
  size_t i = 0;
  while (i < path.size()) {
    size_t end = i;
    while (end < path.size() && !separator(path[end])) ++end;
    if (end > i) parts.names.emplace_back(path.substr(i, end - i));
    // Skipping one past the separator; runs of separators produce no empty names.
    i = end + 1;
  }
  return parts;
}

std::string FindEntry(const std::string& linux_dir, std::string_view dos_name) {
  struct stat st {};
  const std::string exact = JoinLinux(linux_dir, {std::string(dos_name)});
  // lstat, so an exact name that is a dangling symbolic link still counts as found.
  if (::lstat(exact.c_str(), &st) == 0) return std::string(dos_name);
  DIR* dir = ::opendir(linux_dir.c_str());
  if (dir == nullptr) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name == "." || name == "..") continue;
    // The smallest matching name in byte order wins, so the answer does not depend on readdir's
    // order.
    if (SameNameAnyCase(name, dos_name) && (found.empty() || name < found)) found = name;
  }
  ::closedir(dir);
  return found;
}

}  // namespace pc
