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
    GTEST_SKIP() << "man is not installed (Debian: man-db, groff-base); run-tests.sh installs them";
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

// The player's page names every key of the menu, the one that no menu line shows (P, the dice game)
// included, and the keys of the dice game itself.
TEST(ManualPages, DocklogNamesEveryKeyAPlayerMayPress) {
  if (std::system("command -v man >/dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
  const std::string text = Output("LC_ALL=C.UTF-8 MANWIDTH=200 man -l " +
                                  std::string(TEST_SOURCE_DIR) + "/docs/man/docklog.6 2>/dev/null");
  const size_t keys = text.find("\nKEYS\n");
  ASSERT_NE(keys, std::string::npos) << text;
  const std::string section = text.substr(keys, text.find("\nOPTIONS\n") - keys);
  for (const char* key : {"Y, N, S, W", "V ", "B ", "P ", "Q ", "Enter ", "Backspace", "; "}) {
    EXPECT_NE(section.find(std::string("\n       ") + key), std::string::npos)
        << "no paragraph for " << key << " in\n"
        << section;
  }
  for (const char* words : {"BONES", "play again", "Alt-T"}) {
    EXPECT_NE(section.find(words), std::string::npos) << words;
  }
}

}  // namespace
