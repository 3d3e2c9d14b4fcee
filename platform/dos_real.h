// The real DOS file services: DOS paths through the drive map onto the Linux disk, DOS error
// numbers out, and the sharing modes of every open kept between the processes of all nodes.
//
// Names: each name of a path is looked up in any case, so "ship.DAT" and "SHIP.DAT" open the
// same file. A file or directory that does not exist yet is created with its name in upper
// case, the DOS habit, so that every later lookup and the host game agree on it.
// Relative paths start at the current directory of their drive; on the current drive that is
// the process's Linux current directory. ".." never climbs above a drive's root.
// Handles are 5 to 19: 0 to 4 are the standard handles, and DOS's FILES= gives a program
// twenty, so the sixteenth open file answers 4.
// Environment: PC_DRIVE_<letter> maps drives (C: is /), PC_DOS_VERSION=3.30 or 2.11 sets the
// version reported (6.22 otherwise), PC_PROGRAM_DIR replaces the program's own directory.
// The program's own directory is that of the path it was started by, as on DOS: a link named
// DOCKLOG.EXE in a game's directory starts docklog with that directory as its own. Started by a
// bare name (found on PATH), it is the directory of the executable itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_drive_map.h"
#include "platform/dos_sharing.h"

namespace pc {

constexpr DosHandle kFirstFileHandle = 5;
constexpr DosHandle kHandleTableSize = 20;
// How long a compatibility-mode writer waits for another one to finish its text, at its open
// and again at a write or create that finds it still without its turn (then refused, 5).
constexpr uint32_t kWriteGuardWaitMs = 3000;

class RealDos final : public Dos {
 public:
  // The program's own DOS name, as ProgramPath reports it ("DOCKLOG.EXE"); when none is given,
  // the executable's Linux name in upper case with ".EXE".
  explicit RealDos(std::string program_name = "");
  RealDos(std::string program_name, DosDriveMap drives);
  ~RealDos() override;
  RealDos(const RealDos&) = delete;
  RealDos& operator=(const RealDos&) = delete;

  [[nodiscard]] uint16_t Create(std::string_view path, uint8_t attributes,
                                DosHandle& handle) override;
  [[nodiscard]] uint16_t CreateNew(std::string_view path, uint8_t attributes,
                                   DosHandle& handle) override;
  [[nodiscard]] uint16_t Open(std::string_view path, uint8_t mode, DosHandle& handle) override;
  [[nodiscard]] uint16_t Close(DosHandle handle) override;
  [[nodiscard]] uint16_t Read(DosHandle handle, void* buffer, uint16_t count,
                              uint16_t& done) override;
  [[nodiscard]] uint16_t Write(DosHandle handle, const void* buffer, uint16_t count,
                               uint16_t& done) override;
  // A position before the start of the file answers 1 and leaves the pointer where it was.
  [[nodiscard]] uint16_t Seek(DosHandle handle, int32_t offset, SeekOrigin origin,
                              uint32_t& position) override;
  [[nodiscard]] uint16_t Delete(std::string_view path) override;
  [[nodiscard]] uint16_t Rename(std::string_view from, std::string_view to) override;
  [[nodiscard]] uint16_t GetAttributes(std::string_view path, uint8_t& attributes) override;
  [[nodiscard]] uint16_t MakeDir(std::string_view path) override;
  [[nodiscard]] uint16_t ChangeDir(std::string_view path) override;
  [[nodiscard]] uint16_t GetCurrentDir(uint8_t drive, std::string& path) override;
  uint8_t CurrentDrive() override { return current_drive_; }
  [[nodiscard]] uint16_t SetCurrentDrive(uint8_t drive) override;
  DosVersion Version() override { return version_; }
  std::string ProgramPath() override;
  [[nodiscard]] uint16_t ProvideProgram(std::string_view path, std::string& linux_path,
                                        std::string& target) override;
  bool RefusalStands() override { return pc::RefusalStands(); }
  void StopWaiting() override { pc::StopWaiting(); }
  uint32_t LongestReleaseLookMs() override { return pc::LongestReleaseLookMs(); }

  // Where a DOS path lands on the Linux disk (for tests and messages); 0, 2 or 3.
  [[nodiscard]] uint16_t LinuxPath(std::string_view dos_path, std::string& linux_path);
  const DosDriveMap& drives() const { return drives_; }
  // How long a compatibility-mode writer waits for another one to close the file.
  void set_write_guard_wait_ms(uint32_t ms) { write_guard_wait_ms_ = ms; }

 private:
  struct OpenFile {
    int fd = -1;
    ShareClass share;
    bool takes_turns = false;  // a compatibility-mode writer
    bool guarded = false;      // holds the compatibility-mode write guard
    std::string linux_path;    // for the sysop's note of a refused read or write
  };
  struct Resolved {
    int drive = 0;
    std::string linux_path;
    bool exists = false;
    // What the look-up learnt of the file itself, when it found the name as written and it is
    // no symbolic link: an open needs no second look at it.
    bool known = false;
    uint32_t mode = 0;
    uint64_t device = 0;
    uint64_t inode = 0;
  };

  uint16_t Resolve(std::string_view path, Resolved& out);
  uint16_t ResolveOnce(std::string_view path, Resolved& out);
  // The Linux current directory, asked of the kernel only after it may have changed.
  const std::string& CurrentLinuxDir();
  std::vector<std::string> DirOfDrive(int drive, std::string& root);
  OpenFile* FileOf(DosHandle handle);
  // Lets go of a handle this object opened a moment ago and gives up on: it is valid, so the
  // close cannot fail.
  void LetGo(DosHandle handle);
  uint16_t FreeHandle(DosHandle& handle) const;
  uint16_t Adopt(int fd, ShareClass share, bool read_only, DosHandle handle);
  uint16_t MakeFile(std::string_view path, uint8_t attributes, bool only_new, DosHandle& handle);
  uint16_t MakeFileOnce(std::string_view path, uint8_t attributes, bool only_new,
                        DosHandle& handle);
  // The end of a make: the read-only attribute set, the handle given out.
  uint16_t FinishMade(DosHandle slot, uint8_t attributes, DosHandle& handle);
  uint16_t OpenOnce(std::string_view path, uint8_t mode, DosHandle& handle);
  // Whether the open handle is still the file the path names (not renamed or deleted away).
  bool StillNamed(DosHandle handle, std::string_view path);
  // Times an open starts again because its file lost its name meanwhile.
  static constexpr int kNameChecks = 8;
  bool GuardedElsewhere(const OpenFile& file) const;
  // Whether the file may be written now: not a compatibility-mode writer, or one that holds
  // the write guard (here or through another handle of this program) or gets it within the
  // wait.
  bool HasTurn(const OpenFile& file);

  std::string program_name_;
  // The directory of the path the program was started by (see ProgramPath).
  std::string started_dir_;
  DosDriveMap drives_;
  DosVersion version_;
  uint8_t current_drive_ = kDriveC;
  uint32_t write_guard_wait_ms_ = kWriteGuardWaitMs;
  std::array<std::vector<std::string>, kDriveCount> dirs_;  // of the drives not current
  // The Linux current directory as last asked; empty until asked again. Only our own chdir
  // changes it; a look-up that fails with it asks again, in case the directory moved.
  std::string cwd_;
  std::array<OpenFile, kHandleTableSize> files_;
};

// The DOS version a PC_DOS_VERSION text gives ("3.30"); 6.22 for anything unreadable.
DosVersion ParseDosVersion(const char* text);

}  // namespace pc
