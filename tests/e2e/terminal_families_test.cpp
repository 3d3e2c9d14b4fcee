// A whole remote session read by both families of caller terminals: at every pause, a VT-family
// terminal and an ANSI-BBS terminal show the same rows 1-24 as the sysop's local screen, cell by
// cell, colours included between the two callers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/caller_families.h"
#include "tests/e2e/long_names.h"
#include "tests/e2e/soak_caller.h"
#include "tests/support/terminal.h"

namespace e2e {
namespace {

using testing_support::FreeLocalPort;
using testing_support::kByteCaller;
using testing_support::Terminal;

// Upper bound on how long ExpectSameScreens keeps retrying before it reports the differences.
constexpr int kSettleMs = 8000;

// An offset inside a record; adding kTraderSize to it gives the same field in trader 2's record.
constexpr size_t kShipModelField = 464;

class TerminalFamilies : public ::testing::Test {
 protected:
  // The traders are changed and written back before Start, so the door reads the long names from
  // its first screen.
  TerminalFamilies() : game_({.remote_nodes = 2, .space_bucks = 300'000}) {
    Bytes traders = game_.Traders();
    PutLongNames(traders);
    // Trader 2's ship model, written at 689 + 464 = 1153 bytes into the file.
    PutNameAt(traders, kTraderSize + kShipModelField, "Heavy Dreadnought Mk XXVI");
    PutNameAt(traders, kScienceField, "Tovak");
    WriteBytes(game_.file("TRADER.DAT"), traders);
  }

  // Kept out of the constructor so that a test can first add mail for the door to find when it
  // starts.
  void Start() {
    const int port = FreeLocalPort();
    sysop_ = std::make_unique<Terminal>(
        fs::path(TEST_BUILD_DIR) / "docklog", game_.path(), std::vector<std::string>{"1"},
        std::vector<std::string>{"PC_COM1=listen:127.0.0.1:" + std::to_string(port) + ",utf8",
                                 "PC_PROGRAM_DIR=" + game_.path()});
    ASSERT_TRUE(caller_.Connect(port));
  }

  // Reads both ends for a moment and hands the callers' terminals what arrived.
  void Settle() {
    // Three alternating 60 ms reads, about 360 ms in all, drain both ends so that neither side
    // stalls.
    for (int i = 0; i < 3; ++i) {
      caller_.Pump(60);
      sysop_->Pump(60);
    }
    // Only bytes not fed before are handed over: with 500 received and fed_ at 320, the last 180
    // go in and fed_ becomes 500.
    families_.Feed(std::string_view(caller_.received()).substr(fed_));
    fed_ = caller_.received().size();
  }

  // Rows 1-24 of the three screens; with_sysop false where the door shows the sysop another
  // screen by design (the chat).
  bool Differs(bool with_sysop, std::string* report) {
    bool differs = false;
    for (int row = 1; row <= CallerFamilies::kRows; ++row) {
      const std::string vt = families_.VtRow(row);
      const std::string bbs = families_.AnsiBbsRow(row);
      const std::string local = sysop_->Row(row);
      // The two callers are always compared with each other; the sysop's row is compared only when
      // with_sysop is true.
      if (vt != bbs || (with_sysop && vt != local)) {
        differs = true;
        *report += "row " + std::to_string(row) + "\n  vt:    |" + vt + "|\n  bbs:   |" + bbs +
                   "|\n  sysop: |" + local + "|\n";
      }
      for (int col = 1; col <= CallerFamilies::kCols; ++col) {
        const CallerFamilies::Cell a = families_.Vt(col, row);
        const CallerFamilies::Cell b = families_.AnsiBbs(col, row);
        // A blank cell's foreground colour cannot be seen, so it is not compared.
        if (a.text == " ") continue;
        if (a.fore != b.fore || a.back != b.back) {
          differs = true;
          *report += "colour at " + std::to_string(col) + "," + std::to_string(row) + ": vt " +
                     std::to_string(a.fore) + "/" + std::to_string(a.back) + " bbs " +
                     std::to_string(b.fore) + "/" + std::to_string(b.back) + "\n";
        }
      }
    }
    return differs;
  }

  // At a pause: the screens agree, given time to arrive on a loaded machine.
  void ExpectSameScreens(const std::string& where, bool with_sysop = true) {
    SCOPED_TRACE(where);
    // Retries until the screens agree or time runs out; the report is cleared each round, so only
    // the last round's differences are reported.
    const auto end = Clock::now() + std::chrono::milliseconds(kSettleMs);
    std::string report;
    do {
      Settle();
      report.clear();
      if (!Differs(with_sysop, &report)) return;
    } while (Clock::now() < end);
    // A non-fatal failure, so the test goes on to its next pause.
    ADD_FAILURE() << report;
  }

  void Await(const std::string& text) {
    ASSERT_TRUE(caller_.WaitFor(text, 15000)) << text << "\n" << caller_.Screen();
  }

  SampleGameDir game_;
  Terminal caller_{kByteCaller};
  std::unique_ptr<Terminal> sysop_;
  CallerFamilies families_;
  size_t fed_ = 0;
};

TEST_F(TerminalFamilies, MenuReportsBribeBonesAndChatLookAlikeOnBoth) {
  Start();
  Await("Enter Your Choice:");
  ExpectSameScreens("the menu");

  caller_.Type("v");
  Await("[MORE]");
  ExpectSameScreens("the player's own report");

  caller_.Type(" b");
  Await("Pay (Y/N)");
  caller_.Type("y");
  Await("NAME :");
  caller_.Type("maximilian\r");
  Await("You mean");
  ExpectSameScreens("the bribe's question");
  caller_.Type("y");
  Await("[MORE]");
  ExpectSameScreens("the report of the trader with the longest names");
  // The long ship name fits on row 7 of the report, and Reactor Units still starts row 8.
  EXPECT_NE(families_.VtRow(7).find("Ship Name             : Interstellar Dawn"), std::string::npos)
      << families_.VtRow(7);
  EXPECT_EQ(families_.VtRow(8).rfind("Reactor Units", 0), 0u) << families_.VtRow(8);

  caller_.Type(" p");
  Await("Matey:");
  ExpectSameScreens("the BONES title and stake");
  caller_.Type("100\r");
  Await("(Y/N):");
  ExpectSameScreens("a game of BONES played");
  caller_.Type("n");
  Await("[MORE]");
  ExpectSameScreens("after BONES");
  caller_.Type(" ");
  Await("Enter Your Choice:");

  // The chat: the sysop's window is cleared for it, the caller's screen is not.
  sysop_->Key(
      "\x1b"
      "c");
  // Alt-C above is sent as two literals because in one, \x would also take the c as a hex digit.
  Await("Higher Being");
  caller_.Type("hello sysop\r");
  sysop_->Type("hello caller");
  sysop_->Key("\x1b");
  Await("The Light Leaves You");
  Await("[MORE]");
  // The sysop's window was cleared for the chat, so only the two callers are compared from here
  // on.
  ExpectSameScreens("the end of the chat", false);
  caller_.Type(" q");
  Await("[MORE]");
  ExpectSameScreens("the goodbye pause", false);
  caller_.Type(" ");
  EXPECT_EQ(sysop_->WaitExit(10000), 0);
}

TEST_F(TerminalFamilies, MissingGameScreenWithMailAndAReplyLooksAlikeOnBoth) {
  // The mail is written before Start so that the door finds it when the session opens.
  WriteMailWithAReply(game_);
  Start();
  Await("[MORE]");
  ExpectSameScreens("the missing game file");
  caller_.Type(" ");
  Await("[Y] :");
  ExpectSameScreens("the mail and its reply question");
  caller_.Type("y");
  Await("MASTERPIECE");
  caller_.Type("On my way.\r\r");
  Await("Mail sent to");
  Await("[MORE]");
  ExpectSameScreens("the reply sent");
  caller_.Type(" ");
  Await("Thats life.");
  ExpectSameScreens("the last pause");
  caller_.Type(" ");
  EXPECT_EQ(sysop_->WaitExit(10000), 0);
}

}  // namespace
}  // namespace e2e
