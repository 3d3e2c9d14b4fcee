// `cmake --install` into a temporary prefix: the programs (stripped), their manual pages
// (compressed) and the package's documents land in the usual places, and the installed docklog
// plays a local session on a sample game; the web page of a ws: line lands in share/docklog/web,
// where the installed docklog finds it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// What a GET of the target answers on 127.0.0.1:port, whole.
std::string Get(int port, const std::string& target) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string answer;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    const std::string request =
        "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
      char buffer[4096];
      for (ssize_t n = 0; (n = read(fd, buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, static_cast<size_t>(n));
      }
    }
  }
  close(fd);
  return answer;
}

TEST_F(Installed, TheWebPageLandsBesideTheProgramsAndTheInstalledDoorServesIt) {
  const fs::path prefix = root_ / "usr";
  ASSERT_EQ(Run(std::string(TEST_CMAKE_COMMAND) + " --install " + TEST_BUILD_DIR + " --prefix " +
                prefix.string()),
            0);
  for (const char* file :
       {"index.html", "docklog.js", "docklog.css", "xterm.js", "xterm.css", "addon-canvas.js"}) {
    EXPECT_TRUE(fs::exists(prefix / "share/docklog/web" / file)) << file;
  }
  const fs::path game = root_ / "game";
  ASSERT_EQ(Run(std::string(TEST_BUILD_DIR) + "/mkgame " + game.string() + " --remote"), 0);
  const int port = testing_support::FreeLocalPort();
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/";
  testing_support::Terminal console(
      prefix / "bin/docklog", game, {"1"},
      {"PC_PROGRAM_DIR=" + game.string(), "PC_COM1=ws:127.0.0.1:" + std::to_string(port)});
  ASSERT_TRUE(console.WaitFor("waiting for a caller on " + address)) << console.Screen();
  const std::string page = Get(port, "/");
  EXPECT_EQ(page.rfind("HTTP/1.1 200", 0), 0u) << page;
  EXPECT_NE(page.find("docklog.js"), std::string::npos) << page;
  EXPECT_EQ(Get(port, "/xterm.js").rfind("HTTP/1.1 200", 0), 0u);
  // A hang-up signal ends a door that still waits for its caller.
  console.HangUp();
  EXPECT_EQ(console.WaitExit(), 0);
}

}  // namespace
