// The sysop's console on terminals of other sizes than the PC's 80 x 25: the status line on the
// terminal's last row at 80 x 24 (xterm's own size), where the door's window gives up its top
// row, after a chat that scrolls the window, and after every resize.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/sample_game_dir.h"
#include "tests/support/terminal.h"

namespace {

constexpr const char* kStatus = "VESK IGM: Docklog - Node 3";

class SysopConsoleSize : public ::testing::Test {
 protected:
  void Start(int rows) {
    game_.WriteLines("NODE3.DAT", {"COLOR", "BBSTYPE QBBS", "STATUS ON", "STATFORE 15",
                                   "STATBACK 1", "BBSDROP C:\\BBS\\NODE3", "COMPORT 1"});
    std::vector<std::string> info(16, "x");
    for (const char* value : {"1", "1", "19200", "60", "3"}) info.push_back(value);
    game_.WriteLines("INFO.3", info);
    const int port = testing_support::FreeLocalPort();
    sysop_ = std::make_unique<testing_support::Terminal>(
        game_.file("docklog"), game_.path(), std::vector<std::string>{"3"},
        std::vector<std::string>{"PC_COM1=listen:127.0.0.1:" + std::to_string(port)},
        testing_support::TerminalOptions{.rows = rows, .keep_scrolled = false});
    ASSERT_TRUE(caller_.Connect(port));
    ASSERT_TRUE(caller_.WaitFor("Enter Your Choice:")) << caller_.Screen();
    ASSERT_TRUE(sysop_->WaitFor(kStatus)) << sysop_->Screen();
  }

  // The row holds the text within a few seconds (the status line is drawn once a second).
  bool RowShows(int row, const std::string& text) {
    for (int i = 0; i < 150; ++i) {
      if (sysop_->Row(row).find(text) != std::string::npos) return true;
      sysop_->Pump(20);
    }
    return false;
  }

  e2e::SampleGameDir game_{{.with_program = true}};
  testing_support::Terminal caller_{testing_support::kByteCaller};
  std::unique_ptr<testing_support::Terminal> sysop_;
};

TEST_F(SysopConsoleSize, On24RowsTheWindowGivesUpARowAndTheStatusLineStaysThroughChatAndResizes) {
  Start(24);
  EXPECT_TRUE(RowShows(24, kStatus)) << sysop_->Screen();
  // The menu's title row is the one left out (the status line alone names the door); its rule
  // comes first.
  EXPECT_EQ(sysop_->RowOf("Docklog"), 24) << sysop_->Screen();
  EXPECT_EQ(sysop_->Row(1).rfind("-=-=-=", 0), 0u) << sysop_->Screen();
  EXPECT_GT(sysop_->RowOf("Enter Your Choice:"), 0) << sysop_->Screen();

  // A chat of 28 lines scrolls the door's window many times.
  sysop_->Key(
      "\x1b"
      "c");
  ASSERT_TRUE(caller_.WaitFor("Higher Being")) << caller_.Screen();
  for (int line = 1; line <= 28; ++line) {
    ASSERT_TRUE(caller_.Type("chat line " + std::to_string(line) + "\r"));
  }
  ASSERT_TRUE(sysop_->WaitFor("chat line 28")) << sysop_->Screen();
  EXPECT_TRUE(RowShows(24, kStatus)) << sysop_->Screen();
  EXPECT_LT(sysop_->RowOf("chat line 28"), 24) << sysop_->Screen();

  // Taller than the PC's screen: the whole screen, status line on its own 25th row.
  sysop_->Resize(25, 80);
  EXPECT_TRUE(RowShows(25, kStatus)) << sysop_->Screen();
  sysop_->Resize(40, 132);
  EXPECT_TRUE(RowShows(25, kStatus)) << sysop_->Screen();
  EXPECT_EQ(sysop_->Row(26).find_first_not_of(' '), std::string::npos) << sysop_->Screen();
  sysop_->Resize(24, 80);
  EXPECT_TRUE(RowShows(24, kStatus)) << sysop_->Screen();
  EXPECT_LT(sysop_->RowOf("chat line 28"), 24) << sysop_->Screen();

  sysop_->Key("\x1b");
  ASSERT_TRUE(caller_.WaitFor("[MORE]")) << caller_.Screen();
  caller_.Type(" ");
  ASSERT_TRUE(sysop_->WaitFor("Enter Your Choice:")) << sysop_->Screen();
  EXPECT_TRUE(RowShows(24, kStatus)) << sysop_->Screen();
  caller_.Type("q");
  ASSERT_TRUE(sysop_->WaitFor("[MORE]")) << sysop_->Screen();
  caller_.Type(" ");
  ASSERT_TRUE(sysop_->WaitFor("Goodbye, my friend.")) << sysop_->Screen();
  EXPECT_EQ(sysop_->WaitExit(), 0);
}

}  // namespace
