#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gamedata/file_helpers.h"
#include "gamedata/share_mode.h"
#include "platform/dos.h"
#include "tests/gamedata/gamedata_fixture.h"

namespace {

class FileHelpersTest : public gamedata_test::GameDirTest {};

TEST_F(FileHelpersTest, FileExistsOnlyForFilesThatOpenForReading) {
  dir_.WriteFile("GAME.DAT", "x");
  std::filesystem::create_directory(dir_.PathOf("MAIL"));
  dir_.WriteFile("HELD.DAT", "x");
  ASSERT_EQ(idle_.Hold("HELD.DAT", pc::open_mode::kReadWrite | pc::open_mode::kDenyAll, 60000), 0);
  struct Case {
    const char* name;
    bool exists;
  };
  const Case cases[] = {
      {"GAME.DAT", true}, {"game.dat", true},  {"NOPE.DAT", false},
      {"MAIL", false},    {"HELD.DAT", false}, {"NODIR\\X.DAT", false},
  };
  for (const Case& c : cases) {
    dl::SetShareMode(dl::WriteDenyAll);
    EXPECT_EQ(dl::FileExists(c.name), c.exists) << c.name;
    EXPECT_EQ(dl::CurrentOpenMode(), 0x40) << c.name;  // ReadDenyNone stays in force
  }
}

TEST_F(FileHelpersTest, AppendLineCreatesThenAddsAfterTheText) {
  // each append is judged by the file's text after it
  (void)dl::AppendLine("first", "NOTES.TXT");
  EXPECT_EQ(dir_.ReadFile("NOTES.TXT"), "first\r\n");
  (void)dl::AppendLine("second", "NOTES.TXT");
  EXPECT_EQ(dir_.ReadFile("NOTES.TXT"), "first\r\nsecond\r\n");
  dir_.WriteFile("ENDED.TXT", std::string("old\r\n\x1A", 6));
  (void)dl::AppendLine("new", "ENDED.TXT");  // writes over the end-of-text mark
  EXPECT_EQ(dir_.ReadFile("ENDED.TXT"), "old\r\nnew\r\n");
}

// Another node appending holds the file in compatibility mode, so a reader that denies nobody
// is refused; the line must still go after the text, never over an emptied file.
TEST_F(FileHelpersTest, AppendLineKeepsTheTextOfAFileAnotherNodeHolds) {
  dir_.WriteFile("ERROR.LOG", "earlier\r\n");
  ASSERT_EQ(idle_.Hold("ERROR.LOG", pc::open_mode::kReadWrite, 200), 0);
  ASSERT_FALSE(dl::FileExists("ERROR.LOG"));
  // judged by the file's text after it
  (void)dl::AppendLine("later", "ERROR.LOG");
  EXPECT_EQ(dir_.ReadFile("ERROR.LOG"), "earlier\r\nlater\r\n");
}

TEST_F(FileHelpersTest, DeleteIfExists) {
  dir_.WriteFile("GONE.TXT", "x");
  dl::DeleteIfExists("GONE.TXT");
  EXPECT_FALSE(dir_.ReadFile("GONE.TXT").has_value());
  dl::DeleteIfExists("GONE.TXT");  // nothing there: nothing happens
}

TEST_F(FileHelpersTest, DirectoryUsableLeavesNoProbeBehind) {
  std::filesystem::create_directory(dir_.PathOf("MAIL"));
  EXPECT_TRUE(dl::DirectoryUsable("MAIL"));
  EXPECT_TRUE(std::filesystem::is_empty(dir_.PathOf("MAIL")));
  EXPECT_FALSE(dl::DirectoryUsable("NOMAIL"));
}

}  // namespace
