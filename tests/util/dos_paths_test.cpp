/*
 * Checks the DOS path helpers against a fake DOS that keeps directories as a set of upper-case
 * full paths and follows the current directory and drive, then once against a real game directory.
 * ProgramDirectory is checked with program paths set on the fake; MakePath is checked by the
 * directories it makes, in order, and the directory it leaves current. Every file call of the fake
 * fails with a nonzero code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "tests/support/halt_code.h"
#include "tests/support/temp_game_dir.h"
#include "util/dos_paths.h"
#include "util/text.h"

namespace {

// Directories by full upper-case DOS path; drives C: and D: exist. Only the calls that the
// path helpers make do anything.
class DirectoryDos final : public pc::Dos {
 public:
  // Returned by ProgramPath; the ProgramDirectory test sets it for each case.
  std::string program_path = "C:\\GAMES\\DOCKCFG.EXE";
  // A root keeps its trailing backslash ("C:\\"); deeper directories have none.
  std::set<std::string> dirs = {"C:\\", "D:\\", "C:\\SRV"};
  // Its first letter also gives CurrentDrive.
  std::string current = "C:\\SRV";  // of the current drive
  std::vector<std::string> made;

  uint16_t Create(std::string_view, uint8_t, pc::DosHandle&) override { return 5; }
  uint16_t Open(std::string_view, uint8_t, pc::DosHandle&) override { return 2; }
  uint16_t Close(pc::DosHandle) override { return 6; }
  uint16_t Read(pc::DosHandle, void*, uint16_t, uint16_t&) override { return 6; }
  uint16_t Write(pc::DosHandle, const void*, uint16_t, uint16_t&) override { return 6; }
  uint16_t Seek(pc::DosHandle, int32_t, pc::SeekOrigin, uint32_t&) override { return 6; }
  uint16_t Delete(std::string_view) override { return 2; }
  uint16_t Rename(std::string_view, std::string_view) override { return 2; }
  uint16_t GetAttributes(std::string_view, uint8_t&) override { return 2; }
  // Succeeds only when the parent exists and the path does not, recording each new directory in
  // order; "C:\\GAME\\NEW" needs "C:\\GAME" first.
  uint16_t MakeDir(std::string_view path) override {
    const std::string p = dl::UpperCase(path);
    if (!dirs.count(Parent(p)) || dirs.count(p)) return 5;
    dirs.insert(p);
    made.push_back(p);
    return 0;
  }
  // Only full paths already in dirs are accepted; a relative path is not resolved.
  uint16_t ChangeDir(std::string_view path) override {
    const std::string p = dl::UpperCase(path);
    if (!dirs.count(p)) return 3;
    current = p;
    return 0;
  }
  // The drive argument is ignored and the "C:\\" prefix dropped, so "C:\\SRV" reads "SRV" and a
  // root reads empty.
  uint16_t GetCurrentDir(uint8_t, std::string& path) override {
    path = current.substr(3);
    return 0;
  }
  uint8_t CurrentDrive() override { return static_cast<uint8_t>(current[0] - 'A'); }
  // Moves to the drive's root only when that root exists; otherwise current stays where it was,
  // and 0 is returned either way.
  uint16_t SetCurrentDrive(uint8_t drive) override {
    const std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    if (dirs.count(root)) current = root;
    return 0;
  }
  pc::DosVersion Version() override { return {}; }
  std::string ProgramPath() override { return program_path; }

 private:
  // A last backslash at index 2 sits just after the drive, so the parent is the root with its
  // backslash: "C:\\GAME" gives "C:\\", and "C:\\GAME\\NEW" gives "C:\\GAME".
  static std::string Parent(const std::string& p) {
    const size_t cut = p.rfind('\\');
    return cut == 2 ? p.substr(0, 3) : p.substr(0, cut);
  }
};

class DosPathsTest : public ::testing::Test {
 protected:
  DirectoryDos dos_;
  pc::MachineScope scope_{pc::Machine{.dos = &dos_}};
};

// The directory is the program path less the length of the name: 20 − 11 leaves "C:\\GAMES\\"; for
// "C:\\GAMES\\DL.EXE", 15 − 11 leaves "C:\\G", which comes back with a backslash after it.
TEST_F(DosPathsTest, ProgramDirectoryCutsByTheLengthOfTheName) {
  struct Case {
    const char* program_path;
    const char* name;
    const char* directory;
  };
  const Case cases[] = {
      {"C:\\GAMES\\DOCKCFG.EXE", "DOCKCFG.EXE", "C:\\GAMES\\"},
      {"C:\\GAMES\\DOCKLOG.EXE", "DOCKCFG.EXE", "C:\\GAMES\\"},  // the name is not compared
      {"C:\\DOCKLOG.EXE", "DOCKLOG.EXE", "C:\\"},
      {"C:\\GAMES\\DL.EXE", "DOCKLOG.EXE", "C:\\G\\"},  // a shorter own name: cut all the same
  };
  for (const Case& c : cases) {
    dos_.program_path = c.program_path;
    EXPECT_EQ(dl::ProgramDirectory(c.name), c.directory) << c.program_path;
  }
}

TEST_F(DosPathsTest, MakePathCreatesEveryMissingLevel) {
  dl::MakePath("C:\\GAME\\NEW\\MAIL");
  EXPECT_EQ(dos_.made,
            (std::vector<std::string>{"C:\\GAME", "C:\\GAME\\NEW", "C:\\GAME\\NEW\\MAIL"}));
  EXPECT_EQ(dos_.current, "C:\\GAME\\NEW\\MAIL");
}

TEST_F(DosPathsTest, MakePathWithoutDriveStartsFromTheCurrentDirectory) {
  // The relative path is joined to C:\\SRV, and its trailing backslash adds no empty level.
  dl::MakePath("GAME\\MAIL\\");
  EXPECT_EQ(dos_.made, (std::vector<std::string>{"C:\\SRV\\GAME", "C:\\SRV\\GAME\\MAIL"}));
  dos_.made.clear();
  dl::MakePath("\\TOP\\SUB");  // from the root of the current drive, as DOS reads it
  EXPECT_EQ(dos_.made, (std::vector<std::string>{"C:\\TOP", "C:\\TOP\\SUB"}));
  EXPECT_EQ(dos_.current, "C:\\TOP\\SUB");
  dos_.current = "C:\\";
  dos_.made.clear();
  // At the root the current directory reads empty, and the expected path is "C:\\NEXT".
  dl::MakePath("NEXT");  // at the root, no doubled backslash
  EXPECT_EQ(dos_.made, (std::vector<std::string>{"C:\\NEXT"}));
}

TEST_F(DosPathsTest, MakePathOnAnotherDriveMakesItCurrent) {
  dl::MakePath("d:\\x");
  EXPECT_EQ(dos_.made, (std::vector<std::string>{"D:\\X"}));
  EXPECT_EQ(dos_.current, "D:\\X");
}

TEST_F(DosPathsTest, MakePathOnAMissingDriveEndsTheProgram) {
  // No Q: root exists in the fake; the expected result is a halt with code 0 and an empty made
  // list.
  EXPECT_EQ(testing_support::HaltCode([] { dl::MakePath("Q:\\GAME"); }), 0) << "MakePath returned";
  EXPECT_TRUE(dos_.made.empty());
}

}  // namespace

namespace {

// MakePath on a real TempGameDir through the machine's own DOS.
TEST(MakePathOnDisk, CreatesTheLevelsAndEntersTheLast) {
  pc::TempGameDir dir;
  dl::MakePath("game\\mail");
  EXPECT_TRUE(std::filesystem::is_directory(dir.PathOf("GAME/MAIL")));
  std::string current;
  // the directory is checked next
  (void)pc::dos().GetCurrentDir(0, current);
  EXPECT_TRUE(current.ends_with("GAME\\MAIL")) << current;
  // Dropping "\\MAIL" (5 characters) leaves the GAME directory; the leading backslash makes the
  // path start from the root, since GetCurrentDir gives no drive.
  dl::MakePath("\\" + current.substr(0, current.size() - 5) + "\\NEWS\\");  // from the root
  EXPECT_TRUE(std::filesystem::is_directory(dir.PathOf("GAME/NEWS")));
}

}  // namespace
