// What the sysop must act on outlives the door's screen: a game file the system refuses and a
// line setting not understood are said on the console's terminal below the last screen, after
// the terminal is given back, once; the caller's words stay the door's own.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/sample_game_dir.h"
#include "tests/support/terminal.h"

namespace {

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(SysopNotesEndToEnd, ARefusedTraderFileIsNamedWithItsReasonBelowTheLastScreenOnce) {
  e2e::SampleGameDir game{{.with_program = true}};
  ASSERT_EQ(chmod(game.file("TRADER.DAT").c_str(), 0444), 0);
  testing_support::Terminal console(game.file("docklog"), game.path(), {"1", "/L"}, {},
                                    {.rows = 30, .cols = 200});
  // The sharing retries give the file ten seconds before the door gives up.
  EXPECT_EQ(console.WaitExit(20000), 1);
  console.Pump(200);
  const std::string screen = console.Screen();
  EXPECT_NE(screen.find("TRADER.DAT not found!"), std::string::npos) << screen;
  const std::string note = "docklog: cannot open " + game.file("TRADER.DAT").string() +
                           " for writing: the file is read-only (its owner may not write it)";
  EXPECT_EQ(Count(screen, note), 1u) << screen;
  // Below the door's last words, where the shell's prompt follows.
  EXPECT_GT(console.RowOf(note), console.RowOf("Halting!")) << screen;
}

TEST(SysopNotesEndToEnd, AMisspeltLineSettingIsSaidAgainAfterTheScreenIsGivenBack) {
  e2e::SampleGameDir game{{.with_program = true, .remote_nodes = 1}};
  testing_support::Terminal console(game.file("docklog"), game.path(), {"1"},
                                    {"PC_COM1=lisen:127.0.0.1:2323"}, {.rows = 30, .cols = 200});
  EXPECT_EQ(console.WaitExit(10000), 0);
  console.Pump(200);
  const std::string note =
      "PC_COM1: line \"lisen:127.0.0.1:2323\" not understood; the port has no carrier";
  const int row = console.RowOf(note);
  EXPECT_GT(row, 0) << console.Screen();
  // The first frame cleared the screen: what stands is the line said after the restore.
  EXPECT_EQ(console.Row(row).rfind(note, 0), 0u) << console.Screen();
}

}  // namespace
