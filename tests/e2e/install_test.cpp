// `cmake --install` into a temporary prefix: the programs (stripped), their manual pages
// (compressed) and the package's documents land in the usual places, and the installed docklog
// plays a local session on a sample game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;

class Installed : public ::testing::Test {
 protected:
  int Run(const std::string& command) const {
    return std::system((command + " >" + (root_ / "log").string() + " 2>&1").c_str());
  }
  testing_support::TempDir dir_{"docklog-install"};
  const fs::path root_{dir_.path()};
};

TEST_F(Installed, ThePrefixHoldsProgramsPagesAndReadmeAndDocklogPlays) {
  const fs::path prefix = root_ / "usr";
  ASSERT_EQ(Run(std::string(TEST_CMAKE_COMMAND) + " --install " + TEST_BUILD_DIR + " --prefix " +
                prefix.string()),
            0);
  const char* const kInstalled[] = {
      "bin/docklog",
      "bin/dockcfg",
      "bin/scroller",
      "bin/DOCKLOG.EXE",
      "share/man/man6/docklog.6.gz",
      "share/man/man6/DOCKLOG.EXE.6.gz",
      "share/man/man8/dockcfg.8.gz",
      "share/man/man6/scroller.6.gz",
      "share/doc/docklog/README.md",
      "share/doc/docklog/copyright",
      "share/doc/docklog/changelog.gz",
  };
  for (const char* file : kInstalled) EXPECT_TRUE(fs::exists(prefix / file)) << file;
  // Stripped: no symbols and no debugging information (they stay in the build).
  for (const char* program : {"docklog", "dockcfg", "scroller"}) {
    EXPECT_NE(Run("readelf -S " + (prefix / "bin" / program).string() +
                  " | grep -E '[.](symtab|debug_info)'"),
              0)
        << program;
  }

  // NODE1.DAT lies in the game directory, not beside the installed program: PC_PROGRAM_DIR.
  const fs::path game = root_ / "game";
  ASSERT_EQ(Run(std::string(TEST_BUILD_DIR) + "/mkgame " + game.string()), 0);
  testing_support::Terminal console(prefix / "bin/docklog", game, {"1", "/L"},
                                    {"PC_PROGRAM_DIR=" + game.string()});
  ASSERT_TRUE(console.WaitFor("Enter Your Choice:")) << console.Screen();
  // The status line comes with the first key wait, a moment after the prompt.
  ASSERT_TRUE(console.WaitFor("Docklog - Node 1")) << console.Screen();
  EXPECT_NE(console.Row(25).find("Docklog - Node 1"), std::string::npos) << console.Screen();
  console.Type("q ");
  ASSERT_TRUE(console.WaitFor("Goodbye, my friend.")) << console.Screen();
  EXPECT_EQ(console.WaitExit(), 0);
}

}  // namespace
