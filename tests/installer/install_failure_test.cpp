/*
 * Checks how the installer behaves when a file operation fails, using real files in the Install
 * fixture's temporary directory. Each failure is forced by making a file or directory read-only,
 * putting a file where MAIL belongs, naming a missing game directory, or choosing a path too long
 * for DOS. The test then runs InstallIgm or UninstallIgm through ExpectEnded. That helper wants
 * exit code 0, a message naming the file and a tone from the speaker. After the end, the IGM list,
 * its backup and DOCKLOG.DAT are checked to be unchanged, and no stray backup may be left.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "installer/installer_menu.h"
#include "installer/installer_state.h"
#include "tests/installer/install_fixture.h"
#include "tests/support/halt_code.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

using InstallFailure = Install;

// Owner and group may read but nobody may write, so any write to the file fails.
constexpr fs::perms kReadOnlyFile = fs::perms::owner_read | fs::perms::group_read;

// The installer ended with exit code 0, naming what failed and the file.
void ExpectEnded(InstallerConsole& console, const std::function<void()>& action,
                 const std::string& message) {
  // HaltCode catches the installer's end and returns its code; a return without a halt fails the
  // check.
  EXPECT_EQ(testing_support::HaltCode(action), 0) << "the installer went on, or ended otherwise";
  // Rows run on into each other, as a long message wraps.
  std::string screen = console.Text();
  // Dropping the line ends lets a message that wrapped over two rows still be found whole.
  std::erase(screen, '\n');
  EXPECT_NE(screen.find(message), std::string::npos) << console.Text();
  EXPECT_FALSE(console.speaker.tones().empty());
}

TEST_F(InstallFailure, AListThatCannotBeWrittenStaysAsItWas) {
  // The list's last line has no line end, so an install would have to add one before the entry.
  const std::string before = "A|1 *\r\nB|2 *";
  PutList(before);
  fs::permissions(dir_.PathOf("GAME/MAIL/IGM2.DAT"), kReadOnlyFile);
  TypeGame().Type("\r");
  ExpectEnded(
      console_, [] { InstallIgm(); }, "Could not add the IGM to " + Game() + "MAIL\\IGM2.DAT");
  EXPECT_EQ(List(), before);
  // DOCKLOG.DAT is written only after the list, so a failed list write leaves none.
  EXPECT_FALSE(dir_.ReadFile("DOCKLOG.DAT"));
}

TEST_F(InstallFailure, UninstallFromAListThatCannotBeDeletedLeavesIt) {
  const std::string before = WithEntry("A|1 *\r\n#\r\n");
  PutList(before);
  fs::permissions(dir_.PathOf("GAME/MAIL/IGM2.DAT"), kReadOnlyFile);
  TypeGame().Type("\r");
  ExpectEnded(
      console_, [] { UninstallIgm(); }, "Could not delete " + Game() + "MAIL\\IGM2.DAT");
  EXPECT_EQ(List(), before);
  // No backup is left behind when the delete fails.
  EXPECT_FALSE(List(2, "BAK"));
  EXPECT_NE(console_.Text().find("The IGM list was left as it was."), std::string::npos);
}

TEST_F(InstallFailure, ABackupThatCannotBeWrittenLeavesTheList) {
  const std::string before = WithEntry("A|1 *\r\n#\r\n");
  PutList(before);
  dir_.WriteFile("GAME/MAIL/IGM2.BAK", "old");
  // An old backup that cannot be replaced stops the uninstall before the list is touched.
  fs::permissions(dir_.PathOf("GAME/MAIL/IGM2.BAK"), kReadOnlyFile);
  TypeGame().Type("\r");
  ExpectEnded(
      console_, [] { UninstallIgm(); }, "Could not write " + Game() + "MAIL\\IGM2.BAK");
  EXPECT_EQ(List(), before);
}

TEST_F(InstallFailure, AMailDirectoryThatIsAFileEndsTheInstall) {
  // A file named MAIL blocks creating the MAIL directory, and the file keeps its contents.
  dir_.WriteFile("GAME/MAIL", "not a directory");
  TypeGame().Type("\r");
  ExpectEnded(
      console_, [] { InstallIgm(); }, "Could not add the IGM to " + Game() + "MAIL\\IGM2.DAT");
  EXPECT_EQ(dir_.ReadFile("GAME/MAIL"), "not a directory");
}

TEST_F(InstallFailure, AGameDirectoryThatIsNotThereEndsTheInstallOnceAnswered) {
  // NOWHERE has no game program, so the space passes the pause after that report and Enter answers
  // Yes; the install then goes on and fails.
  console_.keys.Type(Dos("NOWHERE") + "\r").Type(" ").Type("\r");
  ExpectEnded(
      console_, [] { InstallIgm(); },
      "Could not add the IGM to " + Dos("NOWHERE") + "MAIL\\IGM2.DAT");
  EXPECT_FALSE(fs::exists(dir_.PathOf("NOWHERE")));
}

TEST_F(InstallFailure, APathTooLongForDosWritesNothing) {
  // The list's name comes to 69 characters: the text device keeps 64.
  ASSERT_LT(Dos().size(), 45u);
  // The A's make the game directory 56 characters: the Dos() length plus "GAME\" (5), the 50 minus
  // that length in A's, and a backslash.
  const std::string deep = std::string(50 - Dos().size(), 'A');
  dir_.WriteFile("GAME/" + deep + "/MERIDUN.EXE", "MZ");
  const std::string game = Dos("GAME/" + deep);
  ASSERT_EQ(game.size(), 56u);
  // The directory is typed without its closing backslash; the message shows it with one, so the
  // installer adds it back.
  console_.keys.Type(game.substr(0, game.size() - 1) + "\r").Type("\r");
  ExpectEnded(
      console_, [] { InstallIgm(); }, "Could not open " + game + "MAIL\\IGM2.DAT");
  // The game directory still holds only MERIDUN.EXE, so no MAIL directory was made.
  EXPECT_EQ(fs::directory_iterator(dir_.PathOf("GAME/" + deep))->path().filename(), "MERIDUN.EXE");
  EXPECT_EQ(
      std::distance(fs::directory_iterator(dir_.PathOf("GAME/" + deep)), fs::directory_iterator()),
      1);
}

TEST_F(InstallFailure, DockLogDatThatCannotBeWrittenEndsAfterTheEntry) {
  dir_.WriteFile("DOCKLOG.DAT", "C:\\OLD\\\r\n5\r\n");
  fs::permissions(dir_.PathOf("DOCKLOG.DAT"), kReadOnlyFile);
  StartInstaller();
  // d picks a different planet and 2 is typed; the list is written first, then the read-only
  // DOCKLOG.DAT write fails.
  TypeGame().Type("d").Type("2\r");
  ExpectEnded(
      console_, [] { InstallIgm(); }, "Could not write " + Dos() + "DOCKLOG.DAT");
  EXPECT_EQ(List(), Entry() + "\r\n");
  EXPECT_EQ(dir_.ReadFile("DOCKLOG.DAT"), "C:\\OLD\\\r\n5\r\n");
}

TEST_F(InstallFailure, AReadOnlyMailDirectoryTakesNothing) {
  if (geteuid() == 0) GTEST_SKIP() << "a directory's permissions do not hold for root";
  const std::string before = WithEntry("A|1 *\r\n#\r\n");
  PutList(before);
  // Without the write bit, no file can be created in MAIL, and the backup is the first write the
  // uninstall tries.
  fs::permissions(dir_.PathOf("GAME/MAIL"), fs::perms::owner_read | fs::perms::owner_exec);
  TypeGame().Type("\r");
  ExpectEnded(
      console_, [] { UninstallIgm(); }, "Could not write " + Game() + "MAIL\\IGM2.BAK");
  EXPECT_EQ(List(), before);
}

}  // namespace
}  // namespace dl
