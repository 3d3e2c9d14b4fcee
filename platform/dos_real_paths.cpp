// The real DOS services' paths: DOS names through the drive map onto the Linux disk, the
// current drive and directories, and the calls that act on a file by its name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos_errno.h"
#include "platform/dos_real.h"
#include "platform/dos_refusal.h"

namespace pc {

namespace {

using namespace dos_error;
using dos_real_detail::FromErrno;
using dos_real_detail::ReadOnlyMode;

bool Under(const std::string& root, const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (root == "/") {
    if (path.empty() || path[0] != '/') return false;
  } else if (path.compare(0, root.size(), root) != 0 ||
             (path.size() > root.size() && path[root.size()] != '/')) {
    return false;
  }
  std::string_view rest(path);
  rest.remove_prefix(std::min(root.size(), rest.size()));
  size_t i = 0;
  while (i < rest.size()) {
    size_t end = rest.find('/', i);
    if (end == std::string_view::npos) end = rest.size();
    if (end > i) names.emplace_back(rest.substr(i, end - i));
    i = end + 1;
  }
  return true;
}

// Gives the file its new name only while that name is free: in one step where the filesystem
// can, so that a file another node makes under the name meanwhile is never replaced. Where it
// cannot (EINVAL, as on a GlusterFS mount; ENOSYS on a kernel without the call) the name is
// looked at just before a plain rename. Linking the new name and removing the old would close
// that moment but open a worse one: a node killed between the two leaves the file under both
// names, and mail taken over that way is read, and paid, twice. 0 or the errno.
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

std::string AskCurrentDir() {
  std::error_code error;
  std::string dir = std::filesystem::current_path(error).string();
  return error ? std::string("/") : dir;
}

std::string ExecutablePath() {
  std::error_code error;
  std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
  return error ? std::string() : exe;
}

// The directory of the path in the program's first argument when that names a file, made whole
// from the directory it was started in; else the executable's own directory.
std::string StartedDir() {
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  std::string first;
  std::getline(cmdline, first, '\0');
  std::filesystem::path started;
  if (first.find('/') != std::string::npos) {
    started = std::filesystem::path(first);
    if (started.is_relative()) started = std::filesystem::path(AskCurrentDir()) / started;
  } else {
    started = ExecutablePath();
  }
  return started.lexically_normal().parent_path().string();
}

}  // namespace

DosVersion ParseDosVersion(const char* text) {
  DosVersion version;
  unsigned major = 0;
  unsigned minor = 0;
  if (text != nullptr && std::sscanf(text, "%u.%u", &major, &minor) == 2 && major >= 2 &&
      major <= 9 && minor <= 99) {
    version.major = static_cast<uint8_t>(major);
    version.minor = static_cast<uint8_t>(minor);
  }
  return version;
}

RealDos::RealDos(std::string program_name)
    : RealDos(std::move(program_name), DosDriveMap::FromEnvironment()) {}

RealDos::RealDos(std::string program_name, DosDriveMap drives)
    : program_name_(std::move(program_name)),
      drives_(std::move(drives)),
      version_(ParseDosVersion(std::getenv("PC_DOS_VERSION"))) {
  started_dir_ = StartedDir();
  if (program_name_.empty()) {
    program_name_ = std::filesystem::path(ExecutablePath()).filename().string() + ".EXE";
  }
  program_name_ = UpperAscii(program_name_);
  const int drive = drives_.DriveOf(CurrentLinuxDir());
  current_drive_ = static_cast<uint8_t>(drive >= 0 ? drive : kDriveC);
}

const std::string& RealDos::CurrentLinuxDir() {
  if (cwd_.empty()) cwd_ = AskCurrentDir();
  return cwd_;
}

std::vector<std::string> RealDos::DirOfDrive(int drive, std::string& root) {
  root = drives_.Root(drive);
  if (drive != current_drive_) return dirs_[drive];
  std::vector<std::string> names;
  const std::string& cwd = CurrentLinuxDir();
  if (Under(root, cwd, names)) return names;
  // The current directory lies outside the drive: relative names start from it anyway.
  root = cwd;
  return {};
}

uint16_t RealDos::Resolve(std::string_view path, Resolved& out) {
  const bool cwd_known = !cwd_.empty();
  const uint16_t result = ResolveOnce(path, out);
  if (!cwd_known || (result == kOk && out.exists)) return result;
  // A name that is not there may be there from where the current directory now is.
  cwd_.clear();
  return ResolveOnce(path, out);
}

uint16_t RealDos::ResolveOnce(std::string_view path, Resolved& out) {
  out = Resolved{};
  const DosPathParts parts = SplitDosPath(path);
  const int drive = parts.drive < 0 ? current_drive_ : parts.drive;
  if (!drives_.HasDrive(static_cast<uint8_t>(drive))) return kPathNotFound;
  std::string root;
  std::vector<std::string> names;
  if (parts.absolute) {
    root = drives_.Root(drive);
  } else {
    names = DirOfDrive(drive, root);
  }
  out.drive = drive;
  out.exists = true;
  for (size_t i = 0; i < parts.names.size(); ++i) {
    const std::string& name = parts.names[i];
    const bool last = i + 1 == parts.names.size();
    if (name == ".") continue;
    if (name == "..") {
      if (names.empty()) return kPathNotFound;
      names.pop_back();
      continue;
    }
    // The name as written is the usual case, and its lstat tells the rest: a directory on
    // the way needs no second look, nor the file at the end (unless it is a link).
    const std::string dir = JoinLinux(root, names);
    struct stat st {};
    std::string found(name);
    bool as_written = ::lstat(JoinLinux(dir, {found}).c_str(), &st) == 0 && !S_ISLNK(st.st_mode);
    if (!as_written) found = FindEntry(dir, name);
    if (found.empty()) {
      if (!last) return kPathNotFound;
      names.push_back(UpperAscii(name));
      out.exists = false;
      break;
    }
    names.push_back(found);
    if (!last && !(as_written && S_ISDIR(st.st_mode))) {
      if (::stat(JoinLinux(root, names).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return kPathNotFound;
      }
    }
    if (last && as_written) {
      out.known = true;
      out.mode = st.st_mode;
      out.device = st.st_dev;
      out.inode = st.st_ino;
    }
  }
  out.linux_path = JoinLinux(root, names);
  return kOk;
}

uint16_t RealDos::LinuxPath(std::string_view dos_path, std::string& linux_path) {
  Resolved resolved;
  const uint16_t result = Resolve(dos_path, resolved);
  linux_path = result == kOk ? resolved.linux_path : std::string();
  if (result == kOk && !resolved.exists) return kFileNotFound;
  return result;
}

uint16_t RealDos::Delete(std::string_view path) {
  Resolved resolved;
  if (const uint16_t r = Resolve(path, resolved); r != kOk) return r;
  if (!resolved.exists) return kFileNotFound;
  struct stat st {};
  if (::lstat(resolved.linux_path.c_str(), &st) != 0) return FromErrno(errno);
  if (S_ISDIR(st.st_mode) || ReadOnlyMode(st)) return kAccessDenied;
  // An open file, of this node or another, is not deleted under its holder.
  const auto unlink_file = [&]() -> uint16_t {
    if (::unlink(resolved.linux_path.c_str()) == 0) return kOk;
    const int error = errno;
    NoteFileRefusal("delete", resolved.linux_path, "", error);
    return FromErrno(error);
  };
  const int probe = ::open(resolved.linux_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) return unlink_file();
  const uint16_t result = UnlessOpen(probe, unlink_file);
  ::close(probe);
  return result;
}

uint16_t RealDos::Rename(std::string_view from, std::string_view to) {
  Resolved source;
  Resolved target;
  if (const uint16_t r = Resolve(from, source); r != kOk) return r;
  if (!source.exists) return kFileNotFound;
  if (const uint16_t r = Resolve(to, target); r != kOk) return r;
  if (source.drive != target.drive) return kNotSameDevice;
  if (target.exists) return kAccessDenied;
  const auto rename_file = [&]() -> uint16_t {
    // A target made since the look above is found here, at the rename itself.
    if (const int error = RenameWithoutReplacing(source.linux_path, target.linux_path);
        error != 0) {
      NoteFileRefusal("rename", source.linux_path, "to " + target.linux_path, error);
      return error == ENOENT ? kPathNotFound : FromErrno(error);
    }
    return kOk;
  };
  const int probe = ::open(source.linux_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) return rename_file();
  const uint16_t result = UnlessOpen(probe, rename_file);
  ::close(probe);
  return result;
}

uint16_t RealDos::GetAttributes(std::string_view path, uint8_t& attributes) {
  attributes = 0;
  Resolved resolved;
  if (const uint16_t r = Resolve(path, resolved); r != kOk) return r;
  if (!resolved.exists) return kFileNotFound;
  struct stat st {};
  if (::stat(resolved.linux_path.c_str(), &st) != 0) return FromErrno(errno);
  attributes = S_ISDIR(st.st_mode) ? attribute::kDirectory : attribute::kArchive;
  if (ReadOnlyMode(st)) attributes |= attribute::kReadOnly;
  return kOk;
}

uint16_t RealDos::MakeDir(std::string_view path) {
  Resolved resolved;
  if (const uint16_t r = Resolve(path, resolved); r != kOk) return r;
  if (resolved.exists) return kAccessDenied;
  if (::mkdir(resolved.linux_path.c_str(), 0777) != 0) {
    const int error = errno;
    NoteFileRefusal("make the directory", resolved.linux_path, "", error);
    return error == ENOENT ? kPathNotFound : kAccessDenied;
  }
  return kOk;
}

uint16_t RealDos::ChangeDir(std::string_view path) {
  Resolved resolved;
  if (const uint16_t r = Resolve(path, resolved); r != kOk) return r;
  struct stat st {};
  if (!resolved.exists || ::stat(resolved.linux_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return kPathNotFound;
  }
  if (resolved.drive == current_drive_) {
    cwd_.clear();
    return ::chdir(resolved.linux_path.c_str()) == 0 ? kOk : kPathNotFound;
  }
  std::vector<std::string> names;
  if (!Under(drives_.Root(resolved.drive), resolved.linux_path, names)) return kPathNotFound;
  dirs_[resolved.drive] = names;
  return kOk;
}

uint16_t RealDos::GetCurrentDir(uint8_t drive, std::string& path) {
  path.clear();
  const int which = drive == 0 ? current_drive_ : drive - 1;
  if (!drives_.HasDrive(static_cast<uint8_t>(which))) return kInvalidDrive;
  std::string root;
  for (const std::string& name : DirOfDrive(which, root)) {
    if (!path.empty()) path += '\\';
    path += UpperAscii(name);
  }
  return kOk;
}

uint16_t RealDos::SetCurrentDrive(uint8_t drive) {
  if (!drives_.HasDrive(drive)) return kInvalidDrive;
  if (drive == current_drive_) return kOk;
  std::string root;
  std::vector<std::string> here = DirOfDrive(current_drive_, root);
  const std::string there = JoinLinux(drives_.Root(drive), dirs_[drive]);
  cwd_.clear();
  if (::chdir(there.c_str()) != 0) {
    dirs_[drive].clear();
    if (::chdir(drives_.Root(drive).c_str()) != 0) return kInvalidDrive;
  }
  dirs_[current_drive_] = std::move(here);
  current_drive_ = drive;
  return kOk;
}

std::string RealDos::ProgramPath() {
  std::string dir;
  if (const char* override_dir = std::getenv("PC_PROGRAM_DIR");
      override_dir != nullptr && *override_dir != 0) {
    dir = override_dir;
  } else {
    dir = started_dir_;
    if (dir.empty()) dir = CurrentLinuxDir();
  }
  std::string path = drives_.ToDos(dir);
  if (path.back() != '\\') path += '\\';
  return path + program_name_;
}

uint16_t RealDos::ProvideProgram(std::string_view path, std::string& linux_path,
                                 std::string& target) {
  linux_path.clear();
  target.clear();
  Resolved resolved;
  if (const uint16_t r = Resolve(path, resolved); r != kOk) return r;
  linux_path = resolved.linux_path;
  if (resolved.exists) {
    std::error_code error;
    const std::filesystem::path linked = std::filesystem::read_symlink(linux_path, error);
    target = error ? linux_path : linked.string();
    return kOk;
  }
  // DOCKLOG.EXE stands for docklog beside the running program (both lie in one bin directory).
  std::string name = std::filesystem::path(linux_path).filename().string();
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  target = (std::filesystem::path(ExecutablePath()).parent_path() / name).string();
  if (::access(target.c_str(), X_OK) != 0) return kFileNotFound;
  if (::symlink(target.c_str(), linux_path.c_str()) != 0) {
    const int error = errno;
    NoteFileRefusal("make the link", linux_path, "to " + target, error);
    return FromErrno(error);
  }
  return kOk;
}

}  // namespace pc
