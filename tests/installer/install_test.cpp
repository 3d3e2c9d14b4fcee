/*
 * Checks installing and uninstalling the IGM entry on real files, with InstallIgm and UninstallIgm
 * driven by scripted answers. It covers the entry line built from the installer directory, how
 * that line joins an existing IGM list and the full list that sends the sysop to another planet.
 * It also covers installing twice and the uninstall that removes every line holding the entry.
 * StartInstaller reads DOCKLOG.DAT for the remembered game directory and planet, and an install
 * that adds the entry writes both back into it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "installer/console_io.h"
#include "installer/igm_list.h"
#include "installer/installer_menu.h"
#include "installer/installer_state.h"
#include "platform/halt.h"
#include "tests/installer/install_fixture.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

TEST_F(Install, FirstRunStartsInTheInstallersOwnDirectoryOnPlanetTwo) {
  // With no DOCKLOG.DAT, the game directory defaults to the installer's own.
  EXPECT_EQ(Installer().installer_directory, Dos());
  EXPECT_EQ(Installer().game_directory, Dos());
  EXPECT_EQ(Installer().current_planet, 2);
  // The entry is a colour-coded name, a bar, the full path of DOCKLOG.EXE and a closing " *".
  EXPECT_EQ(Entry(), "`%D`9o`1ck`%l`9o`1g|" + Dos() + "DOCKLOG.EXE *");
}

TEST_F(Install, OnAPlanetWithoutAListTheListIsMadeWithTheEntry) {
  TypeGame().Type("\r ");  // Yes, then the pause
  InstallIgm();
  EXPECT_TRUE(console_.keys.AllTyped());
  EXPECT_EQ(List(), Entry() + "\r\n");
  // The lower-case answer is kept upper case with its backslash, and the planet beside it.
  EXPECT_EQ(dir_.ReadFile("DOCKLOG.DAT"), Game() + "\r\n2\r\n");
  const std::string shown = console_.Shown();
  EXPECT_NE(shown.find("** DIR IS GOOD **"), std::string::npos);
  EXPECT_NE(shown.find("Creating MAIL dir."), std::string::npos);
  EXPECT_NE(shown.find("WORLD INSTALLED."), std::string::npos);
  EXPECT_NE(shown.find("go to planet #2."), std::string::npos);
}

TEST_F(Install, TheEntryJoinsWhatTheListHolds) {
  const std::string long_line = std::string(1000, 'L') + "\x01\xff|C:\\X.EXE *";
  const struct {
    const char* note;
    std::string before;
    std::string after;  // # stands for the entry line
  } cases[] = {
      {"four entries take a fifth", "A|1 *\r\nB|2 *\r\nC|3 *\r\nD|4 *\r\n",
       "A|1 *\r\nB|2 *\r\nC|3 *\r\nD|4 *\r\n#\r\n"},
      {"a last line without its line end gets one", "A|1 *", "A|1 *\r\n#\r\n"},
      {"an empty list", "", "#\r\n"},
      {"an end marker is written over", "A|1 *\r\n\x1a", "A|1 *\r\n#\r\n"},
      {"a long line with binary bytes stays whole", long_line + "\r\n", long_line + "\r\n#\r\n"},
      {"an end marker before the last block: the list is written again",
       "A|1 *\r\n\x1a" + std::string(300, 'j'), "A|1 *\r\n#\r\n"},
      {"only an end marker before the last block", "\x1a" + std::string(300, 'j'), "#\r\n"},
  };
  // The fixture is shared across rows: PutList replaces the list each time, and no backup may be
  // left after an install.
  for (const auto& c : cases) {
    PutList(c.before);
    TypeGame().Type("\r ");
    InstallIgm();
    EXPECT_EQ(List(), WithEntry(c.after)) << c.note;
    EXPECT_FALSE(List(2, "BAK")) << c.note;
  }
}

TEST_F(Install, AFullListSendsTheSysopToAnotherPlanet) {
  const std::string full = "A|1 *\r\nB|2 *\r\nC|3 *\r\nD|4 *\r\nF|5 *\r\n";
  PutList(full);
  // Enter says Yes, the space passes the full-list message, 3 picks planet 3, and the last space
  // passes the closing pause.
  TypeGame().Type("\r").Type(" ").Type("3\r").Type(" ");
  InstallIgm();
  EXPECT_TRUE(console_.keys.AllTyped());
  EXPECT_NE(console_.Shown().find("You already have five IGM's on"), std::string::npos);
  // List 2 is untouched, the entry starts list 3, and DOCKLOG.DAT records planet 3.
  EXPECT_EQ(List(2), full);
  EXPECT_EQ(List(3), Entry() + "\r\n");
  EXPECT_EQ(dir_.ReadFile("DOCKLOG.DAT"), Game() + "\r\n3\r\n");
}

TEST_F(Install, AFullListThenZeroEndsQuietly) {
  // The five lines count as full even though they have no " *" and the last has no line end.
  const std::string full = "A\r\nB\r\nC\r\nD\r\nF";
  PutList(full);
  TypeGame().Type("\r").Type(" ").Type("0\r");
  InstallIgm();
  EXPECT_EQ(List(2), full);
  EXPECT_FALSE(dir_.ReadFile("DOCKLOG.DAT"));
}

TEST_F(Install, InstallingTwiceSaysSoAndKeepsOneEntry) {
  TypeGame().Type("\r ");
  InstallIgm();
  // Removing DOCKLOG.DAT shows whether the second install writes it again; it must not when the
  // entry is already there.
  fs::remove(dir_.PathOf("DOCKLOG.DAT"));
  TypeGame().Type("y ");
  InstallIgm();
  EXPECT_TRUE(console_.keys.AllTyped());
  EXPECT_NE(console_.Shown().find("already installed on this planet"), std::string::npos);
  EXPECT_EQ(List(), Entry() + "\r\n");
  EXPECT_FALSE(dir_.ReadFile("DOCKLOG.DAT"));
}

TEST_F(Install, DifferentPlanetThenZeroTouchesNothing) {
  fs::create_directories(dir_.PathOf("GAME/MAIL"));
  // d asks for a different planet, and 0 there aborts before anything is created in MAIL.
  TypeGame().Type("d").Type("0\r");
  InstallIgm();
  EXPECT_TRUE(console_.keys.AllTyped());
  EXPECT_TRUE(fs::is_empty(dir_.PathOf("GAME/MAIL")));
  EXPECT_FALSE(dir_.ReadFile("DOCKLOG.DAT"));
}

TEST_F(Install, UninstallTakesOutEveryCopyAndKeepsTheRest) {
  const std::string long_line = std::string(700, 'W') + "\x80\xfe|C:\\W.EXE *";
  const struct {
    const char* note;
    std::optional<std::string> before;  // # stands for the entry line
    std::optional<std::string> after;
    int found;
    const char* message;
  } cases[] = {
      {"only this entry: neither list nor backup stays", "#\r\n", std::nullopt, 1, nullptr},
      {"the others keep their order", "A|1 *\r\n#\r\nB|2 *\r\n", "A|1 *\r\nB|2 *\r\n", 1, nullptr},
      {"two copies written by hand", "#\r\nA|1 *\r\nx # x\r\n", "A|1 *\r\n", 2, nullptr},
      {"a long line with binary bytes stays whole", long_line + "\r\n#", long_line + "\r\n", 1,
       nullptr},
      {"not on the list: the list stays as it is", "A|1 *\r\nB|2 *", "A|1 *\r\nB|2 *", 0,
       "Sorry bud, that IGM is not installed on this planet."},
      {"no list", std::nullopt, std::nullopt, 0, "There are no IGM's installed on that planet."},
  };
  for (const auto& c : cases) {
    InstallerConsole fresh;
    // Each row gets a fresh console but keeps the fixture's DOS, clock and idle, so files still
    // land in the same temporary directory.
    pc::Machine pieces = fresh.Pieces();
    pieces.dos = &dir_.dos();
    pieces.clock = &dir_.clock();
    pieces.idle = &dir_.idle();
    pc::MachineScope scope(pieces);
    // MAIL is removed each time so a row without a list really has none.
    fs::remove_all(dir_.PathOf("GAME/MAIL"));
    if (c.before) PutList(WithEntry(*c.before));
    fresh.keys.Type(dl_lower(Game()) + "\r").Type("\r ");
    UninstallIgm();
    EXPECT_TRUE(fresh.keys.AllTyped()) << c.note;
    const std::optional<std::string> expected =
        c.after ? std::optional<std::string>(WithEntry(*c.after)) : std::nullopt;
    EXPECT_EQ(List(), expected) << c.note;
    EXPECT_FALSE(List(2, "BAK")) << c.note;
    const std::string screen = fresh.Text();
    int found = 0;
    // Each "Found a copy" message is counted from one past the previous match.
    for (size_t at = screen.find("Found a copy and removed it"); at != std::string::npos;
         at = screen.find("Found a copy and removed it", at + 1)) {
      ++found;
    }
    EXPECT_EQ(found, c.found) << c.note;
    if (c.message) {
      EXPECT_NE(screen.find(c.message), std::string::npos) << c.note << screen;
    }
  }
}

TEST_F(Install, UninstallKnowsPlanetZero) {
  PutList(Entry() + "\r\nA|1 *\r\n", 0);
  // Here 0 names planet 0, whose IGM0.DAT loses the entry.
  console_.keys.Type(Game() + "\r").Type("0\r ");
  UninstallIgm();
  EXPECT_EQ(List(0), "A|1 *\r\n");
}

// Worked cases: " 12 " reads as 12 with its blanks trimmed; "seven", "7x", 300 and -4 all give
// planet 2; a 300-character directory is cut to 255; a 1A byte ends the file, so the 5 after it is
// never read.
TEST_F(Install, DockLogDatGivesTheDefaults) {
  const std::string long_line(300, 'D');
  const struct {
    std::string file;
    std::string directory;
    int planet;
  } cases[] = {
      {"C:\\GAME\\\r\n7\r\n", "C:\\GAME\\", 7},
      {"C:\\GAME\\\r\n 12 \r\n", "C:\\GAME\\", 12},
      {"C:\\GAME\\\r\nseven\r\n", "C:\\GAME\\", 2},
      {"C:\\GAME\\\r\n7x\r\n", "C:\\GAME\\", 2},
      {"C:\\GAME\\\r\n300\r\n", "C:\\GAME\\", 2},
      {"C:\\GAME\\\r\n-4\r\n", "C:\\GAME\\", 2},
      {"C:\\GAME\\", "C:\\GAME\\", 2},
      {long_line + "\r\n9", long_line.substr(0, 255), 9},
      {"\x01\x02junk\xff\x1a"
       "5",
       "\x01\x02junk\xff", 2},
      {"", "", 2},
  };
  for (const auto& c : cases) {
    dir_.WriteFile("DOCKLOG.DAT", c.file);
    // StartInstaller reads DOCKLOG.DAT again for each row.
    StartInstaller();
    EXPECT_EQ(Installer().game_directory, c.directory) << c.file;
    EXPECT_EQ(Installer().current_planet, c.planet) << c.file;
  }
}

TEST_F(Install, TheDirectoryFieldShowsTheRememberedDirectory) {
  dir_.WriteFile("DOCKLOG.DAT", Game() + "\r\n4\r\n");
  StartInstaller();
  // Enter keeps the remembered directory, d asks for a different planet, Enter keeps the
  // remembered 4, and the space passes the pause.
  console_.keys.Type("\r").Type("d").Type("\r ");
  InstallIgm();
  EXPECT_NE(console_.Shown().find("Directory : " + Game()), std::string::npos);
  EXPECT_NE(console_.Shown().find("(0 to abort) : 4"), std::string::npos);
  EXPECT_EQ(List(4), Entry() + "\r\n");
}

TEST_F(Install, AMissingGameProgramIsReportedAndTheActionGoesOn) {
  // The pause after the report, then a different planet and 0: nothing is written.
  console_.keys.Type(Dos("NOWHERE") + "\r").Type(" ").Type("d").Type("0\r");
  InstallIgm();
  EXPECT_TRUE(console_.keys.AllTyped());
  EXPECT_NE(console_.Shown().find("** CANNOT LOCATE MERIDUN.EXE IN THAT DIR **"),
            std::string::npos);
  EXPECT_FALSE(console_.speaker.tones().empty());
  // A directory without the game program is reported and is never created.
  EXPECT_FALSE(fs::exists(dir_.PathOf("NOWHERE")));
  EXPECT_FALSE(dir_.ReadFile("DOCKLOG.DAT"));
}

}  // namespace
}  // namespace dl
