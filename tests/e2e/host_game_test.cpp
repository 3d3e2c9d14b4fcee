// The IGM list entry runs: dockcfg puts the door on a planet's list and DOCKLOG.EXE where the
// entry names it, and the host game's step (tools/hostgame: reads MAIL\IGM<planet>.DAT, writes
// INFO.<node>, runs the entry with the node number) plays a session through it, from the build
// tree and from an installed prefix.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;

class HostGame : public ::testing::Test {
 protected:
  int Run(const std::string& command) const {
    return std::system((command + " >" + (root_ / "log").string() + " 2>&1").c_str());
  }
  // The DOS form of a directory, upper case, ending with a backslash.
  static std::string Dos(const fs::path& dir) {
    std::string path = "C:" + dir.string() + "\\";
    for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
    return path;
  }

  // Installs the door on planet 2 with the dockcfg in bin, the game directory its program's.
  void Install(const fs::path& bin) {
    testing_support::Terminal t(bin / "dockcfg", game_, {}, {"PC_PROGRAM_DIR=" + game_.string()});
    ASSERT_TRUE(t.WaitFor("Yes master? [I] :")) << t.Screen();
    t.Type("i");
    ASSERT_TRUE(t.WaitFor("Directory : ")) << t.Screen();
    t.Type("\r");
    ASSERT_TRUE(t.WaitFor("Your choice.  [Y] :")) << t.Screen();
    t.Type("d");
    ASSERT_TRUE(t.WaitFor("(0 to abort) : ")) << t.Screen();
    t.Type("2\r");
    ASSERT_TRUE(t.WaitFor("WORLD INSTALLED.")) << t.Screen();
    // dockcfg says where the entry's program is and what it runs.
    ASSERT_TRUE(t.WaitFor("The entry runs " + Dos(game_) + "DOCKLOG.EXE")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("  " + (game_ / "DOCKLOG.EXE").string() + " ")) << t.Screen();
    EXPECT_TRUE(t.WaitFor("  -> " + fs::canonical(bin / "docklog").string() + " ")) << t.Screen();
    t.Type(" q");
    EXPECT_EQ(t.WaitExit(), 0);
  }

  // The host game starts the entry for node 2; the player quits.
  void Play() {
    testing_support::Terminal console(fs::path(TEST_BUILD_DIR) / "hostgame", game_,
                                      {game_.string(), "2", "--node", "2"});
    ASSERT_TRUE(console.WaitFor("Enter Your Choice:")) << console.Screen();
    ASSERT_TRUE(console.WaitFor("Docklog - Node 2")) << console.Screen();
    console.Type("q ");
    ASSERT_TRUE(console.WaitFor("Goodbye, my friend.")) << console.Screen();
    EXPECT_EQ(console.WaitExit(), 0);
    EXPECT_TRUE(fs::exists(game_ / "INFO.2"));
  }

  testing_support::TempDir dir_{"host-game"};
  const fs::path root_{dir_.path()};
  const fs::path game_{root_ / "game"};
};

TEST_F(HostGame, TheListEntryRunsTheDoorFromTheBuildTree) {
  ASSERT_EQ(Run(std::string(TEST_BUILD_DIR) + "/mkgame " + game_.string()), 0);
  fs::copy_file(game_ / "NODE1.DAT", game_ / "NODE2.DAT");
  EXPECT_EQ(fs::read_symlink(fs::path(TEST_BUILD_DIR) / "DOCKLOG.EXE"), "docklog");
  Install(TEST_BUILD_DIR);
  Play();
}

TEST_F(HostGame, TheListEntryRunsTheInstalledDoor) {
  const fs::path prefix = root_ / "usr";
  ASSERT_EQ(Run(std::string(TEST_CMAKE_COMMAND) + " --install " + TEST_BUILD_DIR + " --prefix " +
                prefix.string()),
            0);
  // Beside the installed docklog, the name the lists run.
  EXPECT_EQ(fs::read_symlink(prefix / "bin/DOCKLOG.EXE"), "docklog");
  ASSERT_EQ(Run(std::string(TEST_BUILD_DIR) + "/mkgame " + game_.string()), 0);
  fs::copy_file(game_ / "NODE1.DAT", game_ / "NODE2.DAT");
  Install(prefix / "bin");
  Play();
}

}  // namespace
