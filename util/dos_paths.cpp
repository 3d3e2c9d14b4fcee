#include "util/dos_paths.h"

#include <algorithm>
#include <vector>

#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "util/text.h"

namespace dl {

std::string ProgramDirectory(std::string_view program_file_name) {
  std::string p = pc::dos().ProgramPath();
  p.resize(p.size() - std::min(p.size(), program_file_name.size()));
  if (p.empty() || p.back() != '\\') p += '\\';
  return std::string(CutText(p));
}

namespace {

// The current directory of the current drive in full: "C:\" or "C:\SRV\GAME".
std::string CurrentDirectory() {
  std::string dir;
  pc::dos().GetCurrentDir(0, dir);
  const char drive = static_cast<char>('A' + pc::dos().CurrentDrive());
  return std::string(1, drive) + ":\\" + dir;
}

// DOS refuses a change to a directory named with a trailing backslash, except a drive's root.
std::string WithoutTrailingBackslash(std::string path) {
  const bool root = path.size() <= 1 || (path.size() == 3 && path[1] == ':');
  if (!root && path.back() == '\\') path.pop_back();
  return path;
}

}  // namespace

void MakePath(std::string_view path) {
  std::string p(CutText(path));
  if (p.empty() || p.back() != '\\') p += '\\';
  if (p.size() >= 2 && p[1] == ':') {
    const char letter = UpperCase(p.substr(0, 1))[0];
    if (letter < 'A' || letter > 'Z') pc::Halt(0);
    const uint8_t drive = static_cast<uint8_t>(letter - 'A');
    pc::dos().SetCurrentDrive(drive);
    if (pc::dos().CurrentDrive() != drive) pc::Halt(0);
  } else if (p.front() == '\\') {
    // A path from the root stays on the root of the current drive, where DOS finds it too.
    p = CurrentDirectory().substr(0, 2) + p;
  } else {
    std::string current = CurrentDirectory();
    if (current.back() != '\\') current += '\\';
    p = current + p;
  }
  std::vector<size_t> backslashes;
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] == '\\') backslashes.push_back(i);
  }
  for (size_t k = 1; k < backslashes.size(); ++k) {
    const std::string part = p.substr(0, backslashes[k]);
    if (pc::dos().ChangeDir(part) != pc::dos_error::kOk) {
      pc::dos().MakeDir(part);
      pc::dos().ChangeDir(part);
    }
  }
  pc::dos().ChangeDir(WithoutTrailingBackslash(p));
}

}  // namespace dl
