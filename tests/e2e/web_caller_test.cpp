// A caller in a real web browser on a ws: line: Debian's Chromium opens the door's page, plays a
// whole session in its terminal, and at every pause the page's cells (characters and colours)
// equal the sysop's local screen. Closing the tab is a dropped carrier: the player is saved.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/browser_caller.h"
#include "tests/e2e/long_names.h"
#include "tests/e2e/soak_caller.h"
#include "tests/support/terminal.h"

namespace e2e {
namespace {

using testing_support::FreeLocalPort;
using testing_support::Terminal;

constexpr int kSettleMs = 8000;
constexpr int kAwaitMs = 15000;

class WebCaller : public ::testing::Test {
 protected:
  WebCaller() : game_({.remote_nodes = 2, .space_bucks = 300'000}) {
    Bytes traders = game_.Traders();
    PutLongNames(traders);
    WriteBytes(game_.file("TRADER.DAT"), traders);
  }

  void SetUp() override {
    const std::string missing = BrowserCaller::Missing();
    if (!missing.empty()) GTEST_SKIP() << "the browser test needs a browser: " << missing;
  }

  // The door on a ws: line; the sysop's console says where to call, and the browser goes there.
  void Start() {
    const std::string port = std::to_string(FreeLocalPort());
    url_ = "http://127.0.0.1:" + port + "/";
    sysop_ = std::make_unique<Terminal>(
        fs::path(TEST_BUILD_DIR) / "docklog", game_.path(), std::vector<std::string>{"1"},
        std::vector<std::string>{"PC_COM1=ws:127.0.0.1:" + port, "PC_PROGRAM_DIR=" + game_.path()});
    ASSERT_TRUE(sysop_->WaitFor("waiting for a caller on " + url_)) << sysop_->Screen();
    browser_ = std::make_unique<BrowserCaller>();
    ASSERT_TRUE(browser_->Open(url_)) << browser_->error();
  }

  // Waits for the text on the page's terminal.
  void Await(const std::string& text) {
    const auto end = Clock::now() + std::chrono::milliseconds(kAwaitMs);
    std::string shown;
    do {
      sysop_->Pump(20);
      const std::optional<BrowserCaller::Screen> screen = browser_->Read();
      ASSERT_TRUE(screen) << browser_->error();
      shown.clear();
      for (const std::string& row : screen->rows) shown += row + "\n";
      if (shown.find(text) != std::string::npos) return;
    } while (Clock::now() < end);
    FAIL() << "not on the page: " << text << "\n" << shown;
  }

  // Rows 1-24 of the page and of the sysop's screen; row 25 is the sysop's status line, and
  // blank on the page.
  bool Differs(const BrowserCaller::Screen& page, std::string* report) {
    bool differs = page.rows[24] != std::string(80, ' ');
    if (differs) *report += "row 25 of the page: |" + page.rows[24] + "|\n";
    for (int row = 1; row <= 24; ++row) {
      const std::string local = sysop_->Row(row);
      const std::string& shown = page.rows[row - 1];
      if (shown != local) {
        differs = true;
        *report +=
            "row " + std::to_string(row) + "\n  page:  |" + shown + "|\n  sysop: |" + local + "|\n";
        continue;
      }
      for (int col = 1; col <= 80; ++col) {
        const Terminal::PcColours colours = sysop_->ColoursAt(col, row);
        const int fore = page.fore[row - 1][col - 1];
        const int back = page.back[row - 1][col - 1];
        // A blank shows only its background.
        const bool blank = sysop_->Cell(col, row).chars[0] <= ' ';
        if (back != colours.back || (!blank && fore != colours.fore)) {
          differs = true;
          *report += "colour at " + std::to_string(col) + "," + std::to_string(row) + ": page " +
                     std::to_string(fore) + "/" + std::to_string(back) + " sysop " +
                     std::to_string(colours.fore) + "/" + std::to_string(colours.back) + "\n";
        }
      }
    }
    return differs;
  }

  // At a pause: the page shows what the sysop sees, given time to arrive on a loaded machine.
  void ExpectSameScreens(const std::string& where) {
    SCOPED_TRACE(where);
    const auto end = Clock::now() + std::chrono::milliseconds(kSettleMs);
    std::string report;
    do {
      sysop_->Pump(50);
      const std::optional<BrowserCaller::Screen> page = browser_->Read();
      ASSERT_TRUE(page && page->rows.size() == 25) << browser_->error();
      report.clear();
      if (!Differs(*page, &report)) return;
    } while (Clock::now() < end);
    ADD_FAILURE() << report;
  }

  // A new name for the menu's key: a slip erased with Backspace, then Enter.
  void Rename(char key, const std::string& prompt, const std::string& name,
              const std::string& menu_label) {
    browser_->Type(std::string(1, key) + "y");
    Await(prompt);
    browser_->Type(name + "!");
    browser_->Press("Backspace");
    browser_->Press("Enter");
    Await("[MORE]");
    ExpectSameScreens("the new name, " + name);
    browser_->Type(" ");
    Await(menu_label + name);
  }

  SampleGameDir game_;
  std::string url_;
  std::unique_ptr<Terminal> sysop_;
  std::unique_ptr<BrowserCaller> browser_;
};

TEST_F(WebCaller, AWholeSessionLooksOnThePageAsOnTheSysopsScreen) {
  Start();
  Await("Enter Your Choice:");
  ExpectSameScreens("the menu");
  EXPECT_EQ(sysop_->RowOf("waiting for a caller"), 0) << "the note goes once the caller is in";
  // Another visitor meanwhile hears that the node is busy.
  const std::string visit = browser_->Visit(url_);
  EXPECT_EQ(visit.rfind("503 ", 0), 0u) << visit;
  EXPECT_NE(visit.find("This node is busy"), std::string::npos) << visit;

  browser_->Type("v");
  Await("[MORE]");
  ExpectSameScreens("the player's own report");

  browser_->Type(" b");
  Await("Pay (Y/N)");
  browser_->Type("y");
  Await("NAME :");
  browser_->Type("maximilian");
  browser_->Press("Enter");
  Await("You mean");
  browser_->Type("y");
  Await("[MORE]");
  ExpectSameScreens("the report of the trader with the longest names");
  const std::optional<BrowserCaller::Screen> report = browser_->Read();
  ASSERT_TRUE(report) << browser_->error();
  EXPECT_NE(report->rows[2].find(kLongName), std::string::npos) << report->rows[2];
  browser_->Shot((fs::path(TEST_BUILD_DIR) / "web-caller.png").string());
  browser_->Type(" ");
  Await("Enter Your Choice:");

  Rename('y', "Your Name: ", "Browser Caller", "(Y)our Name               : ");

  browser_->Type("p");
  Await("Matey:");
  ExpectSameScreens("the BONES title and stake");
  browser_->Type("100");
  browser_->Press("Enter");
  Await("(Y/N):");
  ExpectSameScreens("a game of BONES played");
  browser_->Type("n");
  Await("[MORE]");
  ExpectSameScreens("after BONES");
  browser_->Type(" ");
  Await("Enter Your Choice:");

  browser_->Type("q");
  Await("[MORE]");
  ExpectSameScreens("the goodbye pause");
  browser_->Type(" ");
  EXPECT_EQ(sysop_->WaitExit(10000), 0);
  EXPECT_EQ(NameAt(Record(game_.Traders(), 1), kNameField), "Browser Caller");
  for (int i = 0; i < 100 && browser_->Status().empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(browser_->Status(), "The call has ended.");
}

TEST_F(WebCaller, MissingGameScreenWithMailAndAReplyLooksAlike) {
  WriteMailWithAReply(game_);
  Start();
  Await("[MORE]");
  ExpectSameScreens("the missing game file");
  browser_->Type(" ");
  Await("[Y] :");
  ExpectSameScreens("the mail and its reply question");
  browser_->Shot((fs::path(TEST_BUILD_DIR) / "web-caller-mail.png").string());
  browser_->Type("y");
  Await("MASTERPIECE");
  browser_->Type("On my way.");
  browser_->Press("Enter");
  browser_->Press("Enter");
  Await("Mail sent to");
  Await("[MORE]");
  ExpectSameScreens("the reply sent");
  browser_->Type(" ");
  Await("Thats life.");
  ExpectSameScreens("the last pause");
  browser_->Type(" ");
  EXPECT_EQ(sysop_->WaitExit(10000), 0);
  // The reply is in trader 2's mail.
  std::string replies;
  for (const auto& entry : fs::directory_iterator(game_.file("MAIL"))) {
    std::ifstream in(entry.path(), std::ios::binary);
    replies.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(replies.find("On my way."), std::string::npos) << replies;
}

TEST_F(WebCaller, ClosingTheTabSavesThePlayerAsADroppedCarrier) {
  Start();
  Await("Enter Your Choice:");
  Rename('n', "Ship Name: ", "Tab Closer", "(N)ame of your Ship       : ");
  ASSERT_TRUE(browser_->CloseTab()) << browser_->error();
  EXPECT_EQ(sysop_->WaitExit(10000), 0) << sysop_->Screen();
  EXPECT_EQ(NameAt(Record(game_.Traders(), 1), kShipField), "Tab Closer");
}

}  // namespace
}  // namespace e2e
