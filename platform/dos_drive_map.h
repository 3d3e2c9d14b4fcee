// The drive map: which Linux directory each DOS drive letter stands for, and how a DOS path
// (drive letter, backslashes, names in any case) is split and found on the Linux disk.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

constexpr uint8_t kDriveCount = 26;  // A: to Z:
constexpr uint8_t kDriveC = 2;

// Drive roots come from PC_DRIVE_<letter>=<linux dir> (PC_DRIVE_D=/srv/bbs); C: is / unless
// the environment maps it elsewhere. Other letters are missing drives.
class DosDriveMap {
 public:
  DosDriveMap();  // C: is /
  static DosDriveMap FromEnvironment();

  // A relative directory is taken from the current Linux directory; "" removes the drive.
  void SetRoot(uint8_t drive, std::string_view linux_dir);
  bool HasDrive(uint8_t drive) const { return drive < kDriveCount && !roots_[drive].empty(); }
  const std::string& Root(uint8_t drive) const { return roots_[drive]; }

  // The drive whose root holds the Linux path (the deepest one), or -1. `rest` gets the
  // components below that root.
  int DriveOf(std::string_view linux_path, std::vector<std::string>* rest = nullptr) const;

  // A Linux path in DOS form, "C:\SRV\GAME". A path outside every drive keeps its whole Linux
  // path on C:, so that the name still says where it is.
  std::string ToDos(std::string_view linux_path) const;

 private:
  std::array<std::string, kDriveCount> roots_;
};

// A DOS path taken apart: its drive (-1 when it names none), whether it starts at the root,
// and its names. Both \ and / separate names; "." and ".." stay in the list.
struct DosPathParts {
  int drive = -1;
  bool absolute = false;
  std::vector<std::string> names;
};
DosPathParts SplitDosPath(std::string_view path);

// The name of the entry of a Linux directory that matches a DOS name in any case: the exact
// name when it is there, else the first case-blind match in name order; "" when none is.
std::string FindEntry(const std::string& linux_dir, std::string_view dos_name);

std::string UpperAscii(std::string_view text);
std::string JoinLinux(const std::string& root, const std::vector<std::string>& names);

}  // namespace pc
