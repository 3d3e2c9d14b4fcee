// DOCKCFG end to end on the local console: the real installer on a pty, the sysop's keys,
// the screen read through libvterm, and the IGM lists and DOCKLOG.DAT read back from disk.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;

// The Insert key's escape sequence as the terminal sends it.
constexpr const char* kInsert = "\x1b[2~";
// The IGM's title exactly as the installer writes it into a list entry, compared byte for byte.
constexpr const char* kTitle = "`%D`9o`1ck`%l`9o`1g";

// An installer directory PROG and a game directory GAME with its MERIDUN.EXE.
class Dockcfg : public ::testing::Test {
 protected:
  // MERIDUN.EXE holds only "MZ"; its presence is what lets GAME pass the directory check, which
  // PROG, lacking it, fails.
  Dockcfg() {
    fs::create_directories(root_ / "PROG");
    Write("GAME/MERIDUN.EXE", "MZ");
  }

  // Runs the built installer on a pty, with PROG as both working directory and PC_PROGRAM_DIR, and
  // waits for the main menu's prompt. A missed prompt is recorded, but the terminal is still
  // returned.
  std::unique_ptr<testing_support::Terminal> Start() {
    auto terminal = std::make_unique<testing_support::Terminal>(
        fs::path(TEST_BUILD_DIR) / "dockcfg", root_ / "PROG", std::vector<std::string>{},
        std::vector<std::string>{"PC_PROGRAM_DIR=" + (root_ / "PROG").string()});
    EXPECT_TRUE(terminal->WaitFor("Yes master? [I] :")) << terminal->Screen();
    return terminal;
  }

  // The DOS form of a directory under the root, upper case, ending with a backslash.
  std::string Dos(const std::string& name) const {
    // For a root of /tmp/d and "PROG" this gives "C:/tmp/d/PROG\" and then "C:\TMP\D\PROG\".
    std::string path = "C:" + (root_ / name).string() + "\\";
    for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
    return path;
  }
  // The line an install adds to a planet's list: the title, a bar, DOCKLOG.EXE in the installer
  // directory and " *".
  std::string Entry() const { return std::string(kTitle) + "|" + Dos("PROG") + "DOCKLOG.EXE *"; }

  void Write(const std::string& name, const std::string& bytes) const {
    dir_.WriteFile(name, bytes);
  }
  std::optional<std::string> Read(const std::string& name) const { return dir_.ReadFile(name); }

  // dir_ must stay declared before root_, which is initialised from dir_.path().
  testing_support::TempDir dir_{"dockcfg-e2e"};
  const fs::path root_{dir_.path()};
};

std::string Lower(std::string text) {
  // The cast keeps bytes above 127 from reaching tolower as negative values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_F(Dockcfg, FirstRunOffersItsOwnDirectoryAndPlanetTwo) {
  auto t = Start();
  EXPECT_NE(t->Row(3).find("Docklog  Installer & Such"), std::string::npos) << t->Screen();
  t->Type("i");
  ASSERT_TRUE(t->WaitFor("Directory : " + Dos("PROG"))) << t->Screen();
  // Editing: a visible underline cursor at the start of the field; Insert makes it a block.
  const int row = t->RowOf("Directory :");
  EXPECT_EQ(t->CursorColumnRow(), std::make_pair(15, row));
  EXPECT_TRUE(t->cursor_visible());
  EXPECT_EQ(t->cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  t->Key(kInsert);
  EXPECT_EQ(t->cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  // Insert toggles, so the second press restores the underline before Enter.
  t->Key(kInsert);
  t->Type("\r");
  // PROG has no MERIDUN.EXE, so the installer's own directory, offered as the default, is refused;
  // the cursor is hidden again outside the field.
  ASSERT_TRUE(t->WaitFor("** CANNOT LOCATE MERIDUN.EXE IN THAT DIR **")) << t->Screen();
  EXPECT_FALSE(t->cursor_visible());
  t->Type(" ");
  ASSERT_TRUE(t->WaitFor("Your choice.  [Y] :")) << t->Screen();
  t->Type("d");
  // Planet 2 is the default; answering 0 goes back to the menu with nothing written.
  ASSERT_TRUE(t->WaitFor("(0 to abort) : 2 ")) << t->Screen();
  t->Type("0\r");
  ASSERT_TRUE(t->WaitFor("Yes master? [I] :")) << t->Screen();
  t->Type("q");
  ASSERT_TRUE(t->WaitFor("Buh-bye.")) << t->Screen();
  EXPECT_EQ(t->WaitExit(), 0);
  t->Pump(100);
  // The shell's prompt comes where the installer's cursor was, as at a DOS prompt: below its last
  // words and the empty line it ends with, not at the bottom of the screen.
  const int last_words = t->RowOf("Buh-bye.");
  // One empty line follows "Buh-bye.", and the prompt comes on the next, two rows below it.
  EXPECT_EQ(t->CursorColumnRow(), std::make_pair(1, last_words + 2)) << t->Screen();
  EXPECT_FALSE(Read("PROG/DOCKLOG.DAT"));
  EXPECT_FALSE(fs::exists(root_ / "GAME/MAIL"));
}

TEST_F(Dockcfg, WithoutATerminalItSaysSoAndEnds) {
  // As from a script or a service: standard input at its end, standard output a pipe.
  const std::string command = "cd " + (root_ / "PROG").string() + " && env -u PC_CONSOLE " +
                              "timeout 60 " + (fs::path(TEST_BUILD_DIR) / "dockcfg").string() +
                              " </dev/null 2>&1";
  // The shell command removes PC_CONSOLE so that no console named there can stand in for a
  // terminal. It bounds the run with timeout and folds standard error into the pipe, so the
  // message is read whichever stream carries it.
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string said;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) said += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << said;
  EXPECT_NE(said.find("dockcfg: the installer needs a terminal"), std::string::npos) << said;
  EXPECT_FALSE(Read("PROG/DOCKLOG.DAT"));
}

TEST_F(Dockcfg, InstallMakesTheListAndRemembersTheDirectoryUpperCase) {
  auto t = Start();
  t->Type("i");
  ASSERT_TRUE(t->WaitFor("Directory : "));
  // The first key replaces the default: the directory typed in lower case, no backslash.
  const std::string typed = Lower(Dos("GAME"));
  // The directory is typed in lower case and without its closing backslash; DOCKLOG.DAT must still
  // hold the upper-case form with it.
  t->Type(typed.substr(0, typed.size() - 1) + "\r");
  ASSERT_TRUE(t->WaitFor("** DIR IS GOOD **")) << t->Screen();
  ASSERT_TRUE(t->WaitFor("Is it ok to install this IGM to planet #2?")) << t->Screen();
  t->Type("\r");
  ASSERT_TRUE(t->WaitFor("WORLD INSTALLED.")) << t->Screen();
  EXPECT_TRUE(t->WaitFor("go to planet #2."));
  t->Type(" q");
  EXPECT_EQ(t->WaitExit(), 0);
  EXPECT_EQ(Read("GAME/MAIL/IGM2.DAT"), Entry() + "\r\n");
  // DOCKLOG.DAT holds two CRLF lines: the game directory and the planet number.
  EXPECT_EQ(Read("PROG/DOCKLOG.DAT"), Dos("GAME") + "\r\n2\r\n");
  // The next run starts from what was remembered.
  auto again = Start();
  again->Type("i");
  EXPECT_TRUE(again->WaitFor("Directory : " + Dos("GAME"))) << again->Screen();
}

TEST_F(Dockcfg, AListOfFourTakesTheFifthAndAFullListAsksAgain) {
  const std::string four = "A|C:\\A.EXE *\r\nB|C:\\B.EXE *\r\nC|C:\\C.EXE *\r\nD|C:\\D.EXE *\r\n";
  const std::string five = four + "E|C:\\E.EXE *\r\n";
  // Planet 2's list already has five entries, so it is refused; planet 7's has four and takes the
  // new entry last.
  Write("GAME/MAIL/IGM2.DAT", five);
  Write("GAME/MAIL/IGM7.DAT", four);
  auto t = Start();
  t->Type("i");
  ASSERT_TRUE(t->WaitFor("Directory : "));
  t->Type(Dos("GAME") + "\r");
  ASSERT_TRUE(t->WaitFor("Your choice.  [Y] :"));
  t->Type("y");
  ASSERT_TRUE(t->WaitFor("You already have five IGM's on")) << t->Screen();
  EXPECT_TRUE(t->WaitFor("this planet.  You'll have to pick another."));
  t->Type(" ");
  ASSERT_TRUE(t->WaitFor("Which planet # my friend?")) << t->Screen();
  t->Type("7\r");
  ASSERT_TRUE(t->WaitFor("WORLD INSTALLED.")) << t->Screen();
  t->Type(" q");
  EXPECT_EQ(t->WaitExit(), 0);
  // The full list is left byte for byte as it was.
  EXPECT_EQ(Read("GAME/MAIL/IGM2.DAT"), five);
  EXPECT_EQ(Read("GAME/MAIL/IGM7.DAT"), four + Entry() + "\r\n");
  EXPECT_EQ(Read("PROG/DOCKLOG.DAT"), Dos("GAME") + "\r\n7\r\n");
}

TEST_F(Dockcfg, InstallingTwiceSaysItIsAlreadyThere) {
  auto t = Start();
  for (int pass = 0; pass < 2; ++pass) {
    t->Type("i");
    ASSERT_TRUE(t->WaitFor("Directory : "));
    t->Type(Dos("GAME") + "\r");
    ASSERT_TRUE(t->WaitFor("Your choice.  [Y] :"));
    t->Type("\r");
    ASSERT_TRUE(
        t->WaitFor(pass == 0 ? "WORLD INSTALLED." : "An IGM with this name is already installed"))
        << t->Screen();
    t->Type(" ");
    ASSERT_TRUE(t->WaitFor("Yes master? [I] :"));
  }
  t->Type("q");
  EXPECT_EQ(t->WaitExit(), 0);
  // The second pass added no duplicate, so the list still holds one line.
  EXPECT_EQ(Read("GAME/MAIL/IGM2.DAT"), Entry() + "\r\n");
}

TEST_F(Dockcfg, UninstallLeavesNoFileOrKeepsTheOthersInOrder) {
  // On planet 2 the entry is the whole list; on planet 5 it sits between two others.
  Write("GAME/MAIL/IGM2.DAT", Entry() + "\r\n");
  Write("GAME/MAIL/IGM5.DAT", "A|C:\\A.EXE *\r\n" + Entry() + "\r\nB|C:\\B.EXE *\r\n");
  auto t = Start();
  for (const char* planet : {"2", "5"}) {
    t->Type("u");
    ASSERT_TRUE(t->WaitFor("Directory : "));
    t->Type(Dos("GAME") + "\r");
    ASSERT_TRUE(t->WaitFor("Hit ENTER for")) << t->Screen();
    t->Type(std::string(planet) + "\r");
    ASSERT_TRUE(t->WaitFor("** Found a copy and removed it **")) << t->Screen();
    t->Type(" ");
    ASSERT_TRUE(t->WaitFor("Yes master? [I] :"));
  }
  t->Type("q");
  EXPECT_EQ(t->WaitExit(), 0);
  // Emptying a list removes the file itself, and neither pass leaves a .BAK copy behind.
  EXPECT_FALSE(Read("GAME/MAIL/IGM2.DAT"));
  EXPECT_FALSE(Read("GAME/MAIL/IGM2.BAK"));
  EXPECT_EQ(Read("GAME/MAIL/IGM5.DAT"), "A|C:\\A.EXE *\r\nB|C:\\B.EXE *\r\n");
  EXPECT_FALSE(Read("GAME/MAIL/IGM5.BAK"));
  // Uninstalling writes no DOCKLOG.DAT.
  EXPECT_FALSE(Read("PROG/DOCKLOG.DAT"));
}

TEST_F(Dockcfg, AFailureNamesTheFileAndEnds) {
  // A plain file named MAIL stands where the list's directory must be made, so writing IGM2.DAT
  // fails.
  Write("GAME/MAIL", "a file where the MAIL directory should be");
  auto t = Start();
  t->Type("i");
  ASSERT_TRUE(t->WaitFor("Directory : "));
  t->Type(Dos("GAME") + "\r");
  ASSERT_TRUE(t->WaitFor("Your choice.  [Y] :"));
  t->Type("\r");
  // The installer ends with status 0 even after the failure.
  EXPECT_EQ(t->WaitExit(), 0);
  t->Pump(100);
  std::string screen = t->Screen();
  // The long path may wrap across screen rows; joining the rows lets the whole message be found.
  std::erase(screen, '\n');
  EXPECT_NE(screen.find("Could not add the IGM to " + Dos("GAME") + "MAIL\\IGM2.DAT"),
            std::string::npos)
      << t->Screen();
  EXPECT_FALSE(Read("PROG/DOCKLOG.DAT"));
}

}  // namespace
