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
  return std::string(CutText(WithTrailingBackslash(p)));
}

namespace {

// The current directory of the current drive in full: "C:\" or "C:\SRV\GAME".
std::string CurrentDirectory() {
  std::string dir;
  // the current drive always has a current directory
  (void)pc::dos().GetCurrentDir(0, dir);
  const char drive = static_cast<char>('A' + pc::dos().CurrentDrive());
  return std::string(1, drive) + ":\\" + dir;
}

}  // namespace

bool StartsWithDrive(std::string_view path) {
  return path.size() >= 2 && path[1] == ':';
}

int DriveNumber(std::string_view path) {
  const char letter = UpperCase(path.substr(0, 1))[0];
  return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

std::string WithTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string WithoutTrailingBackslash(std::string path) {
  const bool root = path.size() <= 1 || (path.size() == 3 && path[1] == ':');
  if (!root && path.back() == '\\') path.pop_back();
  return path;
}

void MakePath(std::string_view path) {
  std::string p = WithTrailingBackslash(std::string(CutText(path)));
  if (StartsWithDrive(p)) {
    if (DriveNumber(p) < 0) pc::Halt(0);
    const auto drive = static_cast<uint8_t>(DriveNumber(p));
    // checked by CurrentDrive just below
    (void)pc::dos().SetCurrentDrive(drive);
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
      // the ChangeDir after it tells whether the directory is there
      (void)pc::dos().MakeDir(part);
      // as DOS's own path making: a directory that cannot be made is left for the first write to
      // report
      (void)pc::dos().ChangeDir(part);
    }
  }
  // as DOS's own path making: a directory that cannot be made is left for the first write to report
  (void)pc::dos().ChangeDir(WithoutTrailingBackslash(p));
}

}  // namespace dl
