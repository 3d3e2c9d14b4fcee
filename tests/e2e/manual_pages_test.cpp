// Each manual page renders with man -l without a warning and carries the sections a sysop looks
// for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST(ManualPages, EachRendersWithoutWarningsAndHasItsSections) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "man is not installed (Debian: man-db, groff-base); setup.sh installs them";
  }
  for (const char* page : {"docklog.6", "dockcfg.8", "scroller.6"}) {
    const std::string path = std::string(TEST_SOURCE_DIR) + "/docs/man/" + page;
    const std::string render = "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -l " + path;
    EXPECT_EQ(Output(render + " 2>&1 >/dev/null"), "") << page;
    const std::string text = Output(render + " 2>/dev/null");
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "ENVIRONMENT", "EXIT STATUS",
                                "EXAMPLES", "SEE ALSO"}) {
      EXPECT_NE(text.find(std::string("\n") + section + "\n"), std::string::npos)
          << page << " has no " << section;
    }
  }
}

}  // namespace
