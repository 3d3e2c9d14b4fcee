/*
 * Exercises RealDos, which answers DOS file calls from files in a Linux directory, and
 * DosDriveMap, which maps DOS drives onto Linux directories. The fixture fills a TempGameDir with
 * files named in differing cases, and each test goes through dos() as a program would, comparing
 * the DOS error codes and handles returned with what then lies on disk. Paths resolve in any case,
 * with either separator and with '.' and '..', against a current directory that RealDos keeps and
 * that also becomes the process's working directory. Handles come from a fixed table whose lowest
 * free slot is handed out again.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_real.h"
#include "tests/support/temp_game_dir.h"

namespace {

using namespace pc::dos_error;
namespace fs = std::filesystem;

class DosFilesTest : public ::testing::Test {
 protected:
  // Names are stored in upper, lower and mixed case on purpose, and MAIL/Old is an empty directory
  // for the '..' and ChangeDir tests.
  void SetUp() override {
    game_.WriteFile("SHIP.DAT", "ship");
    game_.WriteFile("MAIL/mail3.dat", "mail");
    game_.WriteFile("Trader.Dat", "trader");
    fs::create_directories(game_.PathOf("MAIL/Old"));
  }

  // The whole path of the game directory in DOS form ("C:\TMP\GAME-AB12CD").
  std::string DosDir() { return game_.dos().drives().ToDos(game_.path()); }

  uint16_t OpenRead(std::string_view path, pc::DosHandle& handle) {
    return dos().Open(path, pc::open_mode::kRead, handle);
  }
  // The RealDos belongs to game_; its current directory at the start is the game directory, which
  // the relative names below rely on.
  pc::RealDos& dos() { return game_.dos(); }

  pc::TempGameDir game_;
};

// The current directory is remembered between look-ups; a directory moved or changed behind
// the program's back is asked for again when a name is not found from the remembered one.
TEST_F(DosFilesTest, ADirectoryMovedOrChangedBehindTheProgramIsFollowed) {
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(OpenRead("SHIP.DAT", handle), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
  // Moves the whole directory while RealDos still remembers the old path, so the next look-up
  // fails there and has to ask again.
  const fs::path moved = game_.path() + "-moved";
  fs::rename(game_.path(), moved);
  EXPECT_EQ(OpenRead("SHIP.DAT", handle), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
  std::string linux_path;
  EXPECT_EQ(dos().LinuxPath("SHIP.DAT", linux_path), kOk);
  EXPECT_EQ(linux_path, (moved / "SHIP.DAT").string());
  fs::rename(moved, game_.path());
  // Changes the working directory behind RealDos's back, so a bare name now has to resolve inside
  // MAIL.
  fs::current_path(game_.PathOf("MAIL"));
  EXPECT_EQ(OpenRead("MAIL3.DAT", handle), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
  fs::current_path(game_.path());
  EXPECT_EQ(OpenRead("SHIP.DAT", handle), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
}

TEST_F(DosFilesTest, NamesResolveInAnyCaseWithEitherSeparator) {
  struct Case {
    std::string dos_path;
    std::string linux_name;  // under the game directory
  };
  const std::vector<Case> cases = {
      {"ship.DAT", "SHIP.DAT"},
      {"SHIP.DAT", "SHIP.DAT"},
      {"MAIL\\mail3.dat", "MAIL/mail3.dat"},
      {"mail\\MAIL3.DAT", "MAIL/mail3.dat"},
      {"mail/Mail3.Dat", "MAIL/mail3.dat"},
      {"TRADER.DAT", "Trader.Dat"},
      {".\\MAIL\\..\\ship.dat", "SHIP.DAT"},
      {"mail\\old\\..\\MAIL3.DAT", "MAIL/mail3.dat"},
  };
  for (const Case& c : cases) {
    std::string linux_path;
    EXPECT_EQ(dos().LinuxPath(c.dos_path, linux_path), kOk) << c.dos_path;
    // The Linux path keeps the spelling found on disk, not the one asked for: 'TRADER.DAT'
    // resolves to Trader.Dat.
    EXPECT_EQ(linux_path, game_.PathOf(c.linux_name)) << c.dos_path;
    pc::DosHandle handle = pc::kNoHandle;
    ASSERT_EQ(OpenRead(c.dos_path, handle), kOk) << c.dos_path;
    EXPECT_EQ(dos().Close(handle), kOk);
  }
  // The same names by the whole path, drive and all, from the root.
  std::string linux_path;
  EXPECT_EQ(dos().LinuxPath(DosDir() + "\\Mail\\MAIL3.dat", linux_path), kOk);
  EXPECT_EQ(linux_path, game_.PathOf("MAIL/mail3.dat"));
  const std::string without_drive = DosDir().substr(2);  // "\TMP\GAME-..."
  EXPECT_EQ(dos().LinuxPath(without_drive + "\\ship.dat", linux_path), kOk);
  EXPECT_EQ(linux_path, game_.PathOf("SHIP.DAT"));
}

TEST_F(DosFilesTest, MissingNamesAnswerFileOrPathNotFound) {
  struct Case {
    std::string dos_path;
    uint16_t open_result;
  };
  // A missing last name answers file not found; a missing or non-directory step, or an unknown
  // drive, answers path not found.
  const std::vector<Case> cases = {
      {"NOSUCH.DAT", kFileNotFound},
      {"MAIL\\NOSUCH.DAT", kFileNotFound},
      {"NODIR\\SHIP.DAT", kPathNotFound},
      {"SHIP.DAT\\X.DAT", kPathNotFound},  // a file is not a directory
      {"Q:\\SHIP.DAT", kPathNotFound},     // no such drive
      {"MAIL", kAccessDenied},             // a directory does not open as a file
  };
  for (const Case& c : cases) {
    // Starting from 7 shows that a failed open resets the handle rather than leaving it untouched.
    pc::DosHandle handle = 7;
    EXPECT_EQ(OpenRead(c.dos_path, handle), c.open_result) << c.dos_path;
    EXPECT_EQ(handle, pc::kNoHandle) << c.dos_path;
  }
  // ".." stops at the root of the drive.
  std::string linux_path;
  std::string up = "\\..";
  // A path climbing above the root with '..' answers kPathNotFound from LinuxPath.
  EXPECT_EQ(dos().LinuxPath(up + "\\TMP", linux_path), kPathNotFound);
}

TEST_F(DosFilesTest, CreatedNamesAreUpperCaseAndFoundInAnyCase) {
  pc::DosHandle handle = pc::kNoHandle;
  // Create writes a new name in upper case whatever case it was given, so only MAT7.DAT appears on
  // disk.
  ASSERT_EQ(dos().Create("mail\\mat7.dat", 0, handle), kOk);
  uint16_t done = 0;
  EXPECT_EQ(dos().Write(handle, "x", 1, done), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
  EXPECT_TRUE(fs::exists(game_.PathOf("MAIL/MAT7.DAT")));
  EXPECT_FALSE(fs::exists(game_.PathOf("MAIL/mat7.dat")));
  ASSERT_EQ(OpenRead("MAIL\\Mat7.Dat", handle), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
  // Creating an existing file in another case empties that file, not a twin of it.
  ASSERT_EQ(dos().Create("trader.dat", 0, handle), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
  EXPECT_EQ(game_.ReadFile("Trader.Dat"), "");
  // No upper-case TRADER.DAT is made beside the file that was matched.
  EXPECT_FALSE(fs::exists(game_.PathOf("TRADER.DAT")));
}

TEST_F(DosFilesTest, ReadWriteSeekAndTruncate) {
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(dos().Create("DATA.BIN", 0, handle), kOk);
  // Handles below kFirstFileHandle are the standard ones, which Close refuses further down.
  EXPECT_GE(handle, pc::kFirstFileHandle);
  uint16_t done = 0;
  ASSERT_EQ(dos().Write(handle, "0123456789", 10, done), kOk);
  EXPECT_EQ(done, 10);
  struct SeekCase {
    int32_t offset;
    pc::SeekOrigin origin;
    uint32_t position;
    char next;
  };
  // Each case seeks, checks the new position, then reads one byte, which moves the pointer on by
  // one: -2 from the end of 10 bytes gives 8, reads '8' and leaves 9.
  const SeekCase seeks[] = {
      {3, pc::SeekOrigin::kStart, 3, '3'},
      {-2, pc::SeekOrigin::kEnd, 8, '8'},
      {-4, pc::SeekOrigin::kCurrent, 5, '5'},  // after reading '8' the pointer was at 9
      {0, pc::SeekOrigin::kEnd, 10, 0},
  };
  for (const SeekCase& s : seeks) {
    uint32_t position = 0;
    ASSERT_EQ(dos().Seek(handle, s.offset, s.origin, position), kOk);
    EXPECT_EQ(position, s.position);
    char c = 0;
    ASSERT_EQ(dos().Read(handle, &c, 1, done), kOk);
    EXPECT_EQ(done, s.next == 0 ? 0 : 1);
    if (s.next != 0) {
      EXPECT_EQ(c, s.next);
    }
  }
  // Before the start is refused and the pointer stays.
  uint32_t position = 0;
  // -11 from the end of 10 bytes would be position -1, so the seek answers kInvalidFunction; the
  // next seek shows the pointer still at 10.
  EXPECT_EQ(dos().Seek(handle, -11, pc::SeekOrigin::kEnd, position), kInvalidFunction);
  ASSERT_EQ(dos().Seek(handle, 0, pc::SeekOrigin::kCurrent, position), kOk);
  EXPECT_EQ(position, 10u);
  // A write of nothing ends the file at the pointer, and extends it past the end.
  ASSERT_EQ(dos().Seek(handle, 4, pc::SeekOrigin::kStart, position), kOk);
  ASSERT_EQ(dos().Write(handle, nullptr, 0, done), kOk);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(fs::file_size(game_.PathOf("DATA.BIN")), 4u);
  // Seeking to 6 in the now 4-byte file and writing nothing grows it to 6 bytes, the gap filled
  // with zero bytes: '0123' then two NULs.
  ASSERT_EQ(dos().Seek(handle, 6, pc::SeekOrigin::kStart, position), kOk);
  ASSERT_EQ(dos().Write(handle, nullptr, 0, done), kOk);
  EXPECT_EQ(game_.ReadFile("DATA.BIN"), std::string("0123\0\0", 6));
  EXPECT_EQ(dos().Close(handle), kOk);
}

TEST_F(DosFilesTest, AccessAndHandleErrors) {
  pc::DosHandle reader = pc::kNoHandle;
  pc::DosHandle writer = pc::kNoHandle;
  ASSERT_EQ(OpenRead("SHIP.DAT", reader), kOk);
  ASSERT_EQ(dos().Open("TRADER.DAT", pc::open_mode::kWrite, writer), kOk);
  char buffer[4] = {};
  // done starts at 9 so the refused write is seen to report zero bytes.
  uint16_t done = 9;
  EXPECT_EQ(dos().Write(reader, "x", 1, done), kAccessDenied);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(dos().Read(writer, buffer, 4, done), kAccessDenied);
  // Neither value is accepted as an open mode, so both opens answer kInvalidAccessCode.
  EXPECT_EQ(dos().Open("SHIP.DAT", 0x03, writer), kInvalidAccessCode);
  EXPECT_EQ(dos().Open("SHIP.DAT", 0x50, writer), kInvalidAccessCode);
  EXPECT_EQ(dos().Close(reader), kOk);
  // A closed handle is free again: closing or reading it answers kInvalidHandle.
  EXPECT_EQ(dos().Close(reader), kInvalidHandle);
  EXPECT_EQ(dos().Read(reader, buffer, 4, done), kInvalidHandle);
  EXPECT_EQ(dos().Close(1), kInvalidHandle);  // a standard handle is not a file of ours
  // A read-only file opens for reading only, and is neither written nor deleted.
  fs::permissions(game_.PathOf("SHIP.DAT"), fs::perms::owner_read);
  EXPECT_EQ(dos().Open("SHIP.DAT", pc::open_mode::kReadWrite, writer), kAccessDenied);
  EXPECT_EQ(dos().Create("SHIP.DAT", 0, writer), kAccessDenied);
  EXPECT_EQ(dos().Delete("SHIP.DAT"), kAccessDenied);
  uint8_t attributes = 0;
  ASSERT_EQ(dos().GetAttributes("ship.dat", attributes), kOk);
  EXPECT_EQ(attributes & pc::attribute::kReadOnly, pc::attribute::kReadOnly);
  ASSERT_EQ(dos().GetAttributes("MAIL", attributes), kOk);
  EXPECT_EQ(attributes & pc::attribute::kDirectory, pc::attribute::kDirectory);
  EXPECT_EQ(dos().GetAttributes("GONE.DAT", attributes), kFileNotFound);
}

TEST_F(DosFilesTest, FifteenFilesOpenAtOnceThenTooMany) {
  std::vector<pc::DosHandle> handles;
  pc::DosHandle handle = pc::kNoHandle;
  while (OpenRead("SHIP.DAT", handle) == kOk) handles.push_back(handle);
  EXPECT_EQ(OpenRead("SHIP.DAT", handle), kTooManyOpenFiles);
  // The loop stops at the first refusal, so every slot from kFirstFileHandle to the end of the
  // table is taken, in order.
  ASSERT_EQ(handles.size(), size_t{pc::kHandleTableSize - pc::kFirstFileHandle});
  EXPECT_EQ(handles.front(), pc::kFirstFileHandle);
  EXPECT_EQ(handles.back(), pc::kHandleTableSize - 1);
  EXPECT_EQ(dos().Close(handles[3]), kOk);
  ASSERT_EQ(OpenRead("SHIP.DAT", handle), kOk);
  EXPECT_EQ(handle, handles[3]);  // the lowest free handle comes back
}

// Another node makes a file under the new name, over and over, while this one renames to that
// name and back: the rename may come first or answer 5, but it never replaces the other file.
TEST_F(DosFilesTest, ARenameNeverReplacesAFileMadeUnderItsNewNameMeanwhile) {
  const std::string target = game_.PathOf("MAIL") + "/MAT3.DAT";
  std::atomic<bool> stop{false};
  std::atomic<int> made{0};
  std::atomic<int> replaced{0};
  // The other node creates the target only when no file has that name (O_EXCL), writes 'other' and
  // reads it back; any different content means a rename replaced its file.
  std::thread other([&] {
    while (!stop) {
      const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) continue;
      const bool written = ::write(fd, "other", 5) == 5;
      ::close(fd);
      ++made;
      std::ifstream in(target);
      const std::string content((std::istreambuf_iterator<char>(in)), {});
      if (!written || content != "other") ++replaced;
      ::unlink(target.c_str());
    }
  });
  int renamed = 0;
  for (int i = 0; i < 20000 && replaced == 0; ++i) {
    // A refused rename means the other node's file holds the name; it is simply tried again.
    if (dos().Rename("MAIL\\MAIL3.DAT", "MAIL\\MAT3.DAT") != kOk) continue;
    ++renamed;
    // While the file has its new name the other node cannot make one; it goes back at once
    // (only a file lost under the new name keeps it from going back).
    if (dos().Rename("MAIL\\MAT3.DAT", "MAIL\\MAIL3.DAT") != kOk) break;
  }
  stop = true;
  other.join();
  EXPECT_EQ(replaced, 0);
  EXPECT_GT(made, 0);
  EXPECT_GT(renamed, 0);
  pc::DosHandle handle = pc::kNoHandle;
  ASSERT_EQ(OpenRead("MAIL\\MAIL3.DAT", handle), kOk);
  char bytes[8] = {};
  uint16_t done = 0;
  EXPECT_EQ(dos().Read(handle, bytes, sizeof bytes, done), kOk);
  // After all the renames MAIL3.DAT still holds its own four bytes, so no round trip lost or
  // swapped its content.
  EXPECT_EQ(std::string(bytes, done), "mail");
  EXPECT_EQ(dos().Close(handle), kOk);
}

TEST_F(DosFilesTest, RenameDeleteAndDirectories) {
  EXPECT_EQ(dos().Rename("mail\\mail3.dat", "MAIL\\MAILOLD.DAT"), kOk);
  EXPECT_TRUE(fs::exists(game_.PathOf("MAIL/MAILOLD.DAT")));
  EXPECT_EQ(dos().Rename("MAIL\\MAIL3.DAT", "MAIL\\X.DAT"), kFileNotFound);
  // Rename never overwrites: an existing target answers kAccessDenied.
  EXPECT_EQ(dos().Rename("SHIP.DAT", "mail\\mailold.dat"), kAccessDenied);  // target exists
  EXPECT_EQ(dos().Rename("SHIP.DAT", "NODIR\\SHIP.DAT"), kPathNotFound);
  EXPECT_EQ(dos().Delete("MAIL\\MAILOLD.DAT"), kOk);
  EXPECT_EQ(dos().Delete("MAIL\\MAILOLD.DAT"), kFileNotFound);
  // Delete refuses a directory with kAccessDenied rather than file not found.
  EXPECT_EQ(dos().Delete("MAIL"), kAccessDenied);

  EXPECT_EQ(dos().MakeDir("newdir"), kOk);
  EXPECT_TRUE(fs::is_directory(game_.PathOf("NEWDIR")));
  // Making a directory that already exists also answers kAccessDenied; a missing parent answers
  // kPathNotFound.
  EXPECT_EQ(dos().MakeDir("NEWDIR"), kAccessDenied);
  EXPECT_EQ(dos().MakeDir("NODIR\\SUB"), kPathNotFound);

  std::string before;
  // Drive 0 means the current drive; the answer has no drive letter or leading backslash, so 'C:\'
  // is put back to compare.
  ASSERT_EQ(dos().GetCurrentDir(0, before), kOk);
  EXPECT_EQ("C:\\" + before, DosDir());
  EXPECT_EQ(dos().ChangeDir("mail\\old"), kOk);
  std::string now;
  ASSERT_EQ(dos().GetCurrentDir(0, now), kOk);
  // The DOS form is in upper case, while the process's working directory takes the on-disk
  // spelling MAIL/Old.
  EXPECT_EQ(now, before + "\\MAIL\\OLD");
  EXPECT_EQ(fs::current_path(), fs::path(game_.PathOf("MAIL/Old")));
  pc::DosHandle handle = pc::kNoHandle;
  // MAIL3.DAT was renamed to MAILOLD.DAT and that was deleted, so it is missing from MAIL.
  EXPECT_EQ(OpenRead("..\\MAIL3.DAT", handle), kFileNotFound);  // renamed away above
  EXPECT_EQ(OpenRead("..\\..\\SHIP.DAT", handle), kOk);
  EXPECT_EQ(dos().Close(handle), kOk);
  EXPECT_EQ(dos().ChangeDir("SHIP.DAT"), kPathNotFound);
  EXPECT_EQ(dos().ChangeDir("NOWHERE"), kPathNotFound);
  // GetCurrentDir counts drives from 1 (D is 4 below) and SetCurrentDrive from 0 (D is 3), so 17
  // and 16 both name drive Q, which has no root.
  EXPECT_EQ(dos().GetCurrentDir(17, now), kInvalidDrive);
  EXPECT_EQ(dos().CurrentDrive(), pc::kDriveC);
  EXPECT_EQ(dos().SetCurrentDrive(16), kInvalidDrive);
}

TEST_F(DosFilesTest, ProgramPathIsTheProgramDirectoryWithTheDosName) {
  // The program directory in DOS form is joined with the program's DOS name; PC_PROGRAM_DIR
  // replaces the directory, and '/' gives the drive root without a doubled backslash.
  EXPECT_EQ(dos().ProgramPath(), DosDir() + "\\DOCKLOG.EXE");
  ::setenv("PC_PROGRAM_DIR", "/srv/game", 1);
  EXPECT_EQ(dos().ProgramPath(), "C:\\SRV\\GAME\\DOCKLOG.EXE");
  ::setenv("PC_PROGRAM_DIR", "/", 1);
  EXPECT_EQ(dos().ProgramPath(), "C:\\DOCKLOG.EXE");
}

TEST(DosDriveMap, DrivesMapOntoLinuxDirectories) {
  pc::DosDriveMap map;
  // Drive numbers here count from 0, so 3 is D:.
  map.SetRoot(3, "/srv/bbs");  // D:
  EXPECT_EQ(map.ToDos("/srv/bbs/game"), "D:\\GAME");
  EXPECT_EQ(map.ToDos("/srv/bbs"), "D:\\");
  EXPECT_EQ(map.ToDos("/srv/other"), "C:\\SRV\\OTHER");
  EXPECT_EQ(map.ToDos("/srv/bbsx"), "C:\\SRV\\BBSX");  // a root matches whole names only
  // An empty root and then a new one replace drive C's root, so paths under it map to C: in upper
  // case.
  map.SetRoot(2, "");
  map.SetRoot(2, "/home/sysop");
  EXPECT_EQ(map.ToDos("/home/sysop/Game"), "C:\\GAME");
  EXPECT_FALSE(map.HasDrive(4));

  // A lower-case drive letter is accepted, and a name right after the colon is relative to that
  // drive's current directory; '/' splits names like '\'.
  const pc::DosPathParts parts = pc::SplitDosPath("d:MAIL/mail3.dat");
  EXPECT_EQ(parts.drive, 3);
  EXPECT_FALSE(parts.absolute);
  EXPECT_EQ(parts.names, (std::vector<std::string>{"MAIL", "mail3.dat"}));
}

TEST(DosDriveMap, EnvironmentNamesTheDrivesAndTheVersion) {
  ::setenv("PC_DRIVE_D", "/srv/bbs/", 1);
  const pc::DosDriveMap map = pc::DosDriveMap::FromEnvironment();
  ::unsetenv("PC_DRIVE_D");
  // A trailing slash in the variable is dropped, and drive C has '/' as its root here.
  EXPECT_EQ(map.Root(3), "/srv/bbs");
  EXPECT_EQ(map.Root(2), "/");

  struct VersionCase {
    const char* text;
    uint8_t major;
    uint8_t minor;
  };
  const VersionCase versions[] = {
      {"3.30", 3, 30}, {"2.11", 2, 11}, {nullptr, 6, 22}, {"junk", 6, 22}, {"1.0", 6, 22}};
  for (const VersionCase& v : versions) {
    const pc::DosVersion version = pc::ParseDosVersion(v.text);
    EXPECT_EQ(version.major, v.major);
    EXPECT_EQ(version.minor, v.minor);
  }
}

TEST(DosDrives, AnotherDriveKeepsItsOwnCurrentDirectory) {
  pc::TempGameDir game;
  game.WriteFile("D/GAME/SHIP.DAT", "ship");
  pc::DosDriveMap map;
  map.SetRoot(3, game.PathOf("D"));
  pc::RealDos dos("DOCKLOG.EXE", map);
  // Changing directory on D does not change the current drive, which only SetCurrentDrive does
  // below; D remembers GAME as its own current directory.
  EXPECT_EQ(dos.ChangeDir("d:\\game"), kOk);
  std::string dir;
  ASSERT_EQ(dos.GetCurrentDir(4, dir), kOk);
  EXPECT_EQ(dir, "GAME");
  pc::DosHandle handle = pc::kNoHandle;
  // 'D:' with no backslash resolves against D's remembered directory.
  ASSERT_EQ(dos.Open("D:ship.dat", pc::open_mode::kRead, handle), kOk);
  EXPECT_EQ(dos.Close(handle), kOk);
  EXPECT_EQ(dos.Rename("D:SHIP.DAT", "C:\\SHIP.DAT"), kNotSameDevice);
  ASSERT_EQ(dos.SetCurrentDrive(3), kOk);
  EXPECT_EQ(dos.CurrentDrive(), 3);
  // Switching to D moves the process's working directory to D's remembered directory.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(game.PathOf("D/GAME")));
  ASSERT_EQ(dos.Open("SHIP.DAT", pc::open_mode::kRead, handle), kOk);
  EXPECT_EQ(dos.Close(handle), kOk);
}

}  // namespace
