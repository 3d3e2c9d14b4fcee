// The sysop's console end to end: DOCKLOG on node 3 with a caller dialled in over COM1 (a TCP
// line) and the sysop at the local console on a pty, pressing the Alt hot keys.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/sample_game_dir.h"
#include "tests/support/terminal.h"

namespace {

namespace fs = std::filesystem;

// Offset of the first trader's counted name in TRADER.DAT: one length byte, then that many
// characters, so a stored 11 followed by "Twit Target" reads back as those 11 characters from
// offset 1.
constexpr size_t kTraderNameAt = 0;

// The whole file is read at once; a missing or empty file gives no bytes and so the empty name.
std::string FirstTraderName(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  if (bytes.empty()) return "";
  return std::string(&bytes[kTraderNameAt + 1], static_cast<size_t>(bytes[kTraderNameAt]));
}

// The text without its ANSI sequences.
std::string VisibleText(const std::string& sent) {
  // An escape sequence is dropped from its ESC up to and including its first letter, so
  // "\x1b[1;37m\r\n" leaves only "\r\n".
  std::string text;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\x1b') {
      while (i < sent.size() && !std::isalpha(static_cast<unsigned char>(sent[i]))) ++i;
      // The letter that ends the sequence is skipped too, by the loop's own increment.
      continue;
    }
    text += sent[i];
  }
  return text;
}

// Each test starts from the same session: node 3 configured for a QBBS drop path and COM1, a
// caller dialled in over TCP, and both screens at the main menu.
class SysopConsole : public ::testing::Test {
 protected:
  SysopConsole() {
    // The information screen later shows these settings back: QBBS as the software, the drop path
    // with a backslash added, and COM port 1.
    game_.WriteLines("NODE3.DAT", {"COLOR", "BBSTYPE QBBS", "STATUS ON", "STATFORE 15",
                                   "STATBACK 1", "BBSDROP C:\\BBS\\NODE3", "COMPORT 1"});
    std::vector<std::string> info;
    for (int line = 1; line <= 16; ++line) info.push_back("x");
    // Player 1 on COM1 at 19200 with 60 minutes and an ANSI terminal.
    for (const char* value : {"1", "1", "19200", "60", "3"}) info.push_back(value);
    game_.WriteLines("INFO.3", info);

    // One port number serves both the door's COM1 setting and the caller's Connect, so the two
    // must come from the same call.
    const int port = testing_support::FreeLocalPort();
    sysop_ = std::make_unique<testing_support::Terminal>(
        game_.file("docklog"), game_.path(), std::vector<std::string>{"3"},
        std::vector<std::string>{"PC_COM1=listen:127.0.0.1:" + std::to_string(port)});
    // googletest's fatal assertions cannot be used in a constructor, so failures here are recorded
    // and the test body still runs.
    EXPECT_TRUE(caller_.Connect(port));
    // Both screens must reach the menu before a test sends keys, or the first keys could arrive
    // before the door reads them.
    EXPECT_TRUE(caller_.WaitFor("Enter Your Choice:")) << caller_.Screen();
    EXPECT_TRUE(sysop_->WaitFor("Enter Your Choice:")) << sysop_->Screen();
  }
  // Alt and a letter, as a terminal sends it.
  void Alt(char letter) { sysop_->Key(std::string("\x1b") + letter); }

  // Members are built in declaration order, so the game directory exists before the constructor
  // body writes NODE3.DAT and starts the door.
  e2e::SampleGameDir game_{{.with_program = true}};
  testing_support::Terminal caller_{testing_support::kByteCaller};
  std::unique_ptr<testing_support::Terminal> sysop_;
};

TEST_F(SysopConsole, TheStatusLineNamesTheDoorAndNode) {
  // The status line comes with the first key wait, a moment after the prompt.
  ASSERT_TRUE(sysop_->WaitFor("VESK IGM: Docklog - Node 3")) << sysop_->Screen();
  // Row 25 is the sysop's status line; the caller's screen must not show it anywhere.
  EXPECT_NE(sysop_->Row(25).find("VESK IGM: Docklog - Node 3"), std::string::npos)
      << sysop_->Row(25);
  EXPECT_EQ(caller_.Screen().find("Node 3"), std::string::npos);
}

TEST_F(SysopConsole, ChatCarriesTextBothWaysAndEscEndsIt) {
  Alt('c');
  ASSERT_TRUE(caller_.WaitFor("You Are In The Presence Of A Higher Being.")) << caller_.Screen();
  ASSERT_TRUE(sysop_->WaitFor("You Are In The Presence Of A Higher Being."));
  ASSERT_TRUE(sysop_->Type("Hello there\r"));
  ASSERT_TRUE(caller_.WaitFor("Hello there")) << caller_.Screen();
  // The caller's long line: the word that passes column 75 moves to the next line.
  const std::string a60(60, 'a');
  ASSERT_TRUE(caller_.Type(a60 + " wrappingwords"));
  ASSERT_TRUE(sysop_->WaitFor("wrappingwords")) << sysop_->Screen();
  // Lets the echoes of the last characters reach both screens before the rows are read.
  caller_.Pump(200);
  const int sysop_row = sysop_->RowOf(a60);
  ASSERT_GT(sysop_row, 0) << sysop_->Screen();
  // 2 + 60 + 18 = 80 columns: the whole row, so neither the space nor any part of the word was
  // left on it.
  EXPECT_EQ(sysop_->Row(sysop_row), "  " + a60 + std::string(18, ' ')) << sysop_->Screen();
  EXPECT_EQ(sysop_->Row(sysop_row + 1).rfind("wrappingwords ", 0), 0u) << sysop_->Screen();
  const std::string caller_screen = caller_.Screen();
  const size_t caller_line = caller_screen.find(a60);
  ASSERT_NE(caller_line, std::string::npos) << caller_screen;
  const size_t caller_row_end = caller_screen.find('\n', caller_line);
  // On the caller's screen the wrapped word starts the next row with no indent.
  EXPECT_EQ(caller_screen.substr(caller_row_end + 1, 14), "wrappingwords ") << caller_screen;

  // A bare ESC, unlike the ESC and letter of an Alt key, ends the chat.
  sysop_->Key("\x1b");
  ASSERT_TRUE(caller_.WaitFor("The Light Leaves You As Quickly As It Came.")) << caller_.Screen();
  ASSERT_TRUE(caller_.WaitFor("[MORE]")) << caller_.Screen();
  ASSERT_TRUE(caller_.Type(" "));
  EXPECT_TRUE(sysop_->WaitFor("Enter Your Choice:")) << sysop_->Screen();
  EXPECT_EQ(sysop_->Screen().find("Higher Being"), std::string::npos) << "the screen is put back";
  // The quit's pause and goodbye are mirrored on the sysop's screen, where they are awaited.
  caller_.Type("q");
  ASSERT_TRUE(sysop_->WaitFor("[MORE]")) << sysop_->Screen();
  caller_.Type(" ");
  ASSERT_TRUE(sysop_->WaitFor("Goodbye, my friend.")) << sysop_->Screen();
  EXPECT_EQ(sysop_->WaitExit(), 0);
}

TEST_F(SysopConsole, HelpListsExactlyTheFourKeys) {
  Alt('h');
  ASSERT_TRUE(sysop_->WaitFor("- Any key to continue -")) << sysop_->Screen();
  const std::string screen = sysop_->Screen();
  EXPECT_NE(screen.find("\u2502 MERIDUN: VESK 2 Hot-Key Help \u2502"), std::string::npos) << screen;
  const int first = sysop_->RowOf("ALT-");
  ASSERT_GT(first, 0);
  EXPECT_EQ(sysop_->Row(first).rfind("ALT-C:  Forced Chat", 0), 0u);
  EXPECT_EQ(sysop_->Row(first + 1).rfind("ALT-H:  Help", 0), 0u);
  EXPECT_EQ(sysop_->Row(first + 2).rfind("ALT-I:  System Info", 0), 0u);
  EXPECT_EQ(sysop_->Row(first + 3).rfind("ALT-T:  Twit", 0), 0u);
  // The four rows must stand in this order and directly follow one another, with no fifth ALT- row
  // after them.
  EXPECT_EQ(sysop_->Row(first + 4).find("ALT-"), std::string::npos);
  caller_.Pump(100);
  // The raw bytes sent to the caller are searched, not just their screen, so even overwritten text
  // would be found.
  EXPECT_EQ(caller_.received().find("ALT-"), std::string::npos) << "the caller sees none of it";
  sysop_->Type(" ");
  ASSERT_TRUE(sysop_->WaitFor("Enter Your Choice:"));
  EXPECT_EQ(sysop_->Screen().find("Hot-Key Help"), std::string::npos);
}

TEST_F(SysopConsole, InformationScreenForNode3OnQbbs) {
  Alt('i');
  ASSERT_TRUE(sysop_->WaitFor("[MORE]")) << sysop_->Screen();
  const std::string screen = sysop_->Screen();
  for (const char* line :
       {"     Baud rate: 19200", "         Local: FALSE", "     Time left: 60", "      Com Port: 1",
        "   Node number: 3", "   Locked Baud: Not Locked", "  Software    : QBBS",
        "  Drop file   : DORINFO3.DEF", "  Drop Path   : C:\\BBS\\NODE3\\", "VESK IGM: Docklog"}) {
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  }
  caller_.Pump(100);
  EXPECT_EQ(caller_.received().find("Baud rate"), std::string::npos);
  sysop_->Type(" ");
  ASSERT_TRUE(sysop_->WaitFor("Enter Your Choice:"));
  EXPECT_EQ(sysop_->Screen().find("Locked Baud"), std::string::npos);
}

TEST_F(SysopConsole, TwitEndsTheRunWithThePlayerSavedAndTheLineUp) {
  // A name change first, so that the save has something to write.
  ASSERT_TRUE(caller_.Type("yy"));
  ASSERT_TRUE(caller_.WaitFor("Your Name:")) << caller_.Screen();
  ASSERT_TRUE(caller_.Type("Twit Target\r"));
  ASSERT_TRUE(caller_.WaitFor("[MORE]")) << caller_.Screen();
  caller_.Pump(300);
  // Marks how much the caller had received, so that only bytes sent after Alt-T are checked below.
  const size_t sent_before = caller_.received().size();
  Alt('t');
  EXPECT_EQ(sysop_->WaitExit(), 0);
  caller_.Pump(300);
  EXPECT_EQ(FirstTraderName(game_.file("TRADER.DAT")), "Twit Target");
  // No message to the caller: at most the line end and colours of the exit procedure.
  EXPECT_EQ(VisibleText(caller_.received().substr(sent_before)).find_first_not_of("\r\n"),
            std::string::npos)
      << caller_.received().substr(sent_before);
}

TEST_F(SysopConsole, AResizedConsoleGoesOnShowingTheSession) {
  // Larger, then a row short of the screen: the door neither stops nor misses a change.
  ASSERT_TRUE(sysop_->Resize(30, 100));
  ASSERT_TRUE(caller_.Type("yy"));
  ASSERT_TRUE(caller_.WaitFor("Your Name:")) << caller_.Screen();
  ASSERT_TRUE(caller_.Type("Wide Window\r"));
  EXPECT_TRUE(sysop_->WaitFor("Wide Window")) << sysop_->Screen();
  ASSERT_TRUE(caller_.WaitFor("[MORE]")) << caller_.Screen();
  ASSERT_TRUE(sysop_->Resize(24, 80));
  ASSERT_TRUE(caller_.Type(" "));
  ASSERT_TRUE(caller_.WaitFor("Enter Your Choice:")) << caller_.Screen();
  caller_.Type("q");
  ASSERT_TRUE(caller_.WaitFor("[MORE]")) << caller_.Screen();
  caller_.Type(" ");
  EXPECT_TRUE(sysop_->WaitFor("Goodbye, my friend.")) << sysop_->Screen();
  EXPECT_EQ(sysop_->WaitExit(), 0);
  EXPECT_EQ(FirstTraderName(game_.file("TRADER.DAT")), "Wide Window");
}

TEST_F(SysopConsole, AConsoleThatReadsNothingHoldsUpNoCaller) {
  // The console stops reading its pty, so the door's output to it backs up while the caller plays
  // on.
  ASSERT_TRUE(sysop_->Pause());
  // Whole screens, over and over: far more than the paused terminal has room for.
  for (int round = 0; round < 15; ++round) {
    ASSERT_TRUE(caller_.Type("v"));
    ASSERT_TRUE(caller_.WaitFor("[MORE]")) << "round " << round << "\n" << caller_.Screen();
    ASSERT_TRUE(caller_.Type(" "));
    // Every round must come back to the menu, proving the caller is never kept waiting by the
    // stalled console.
    ASSERT_TRUE(caller_.WaitFor("Enter Your Choice:")) << "round " << round;
  }
  ASSERT_TRUE(caller_.Type("yy"));
  ASSERT_TRUE(caller_.WaitFor("Your Name:")) << caller_.Screen();
  ASSERT_TRUE(caller_.Type("Paused Sysop\r"));
  ASSERT_TRUE(caller_.WaitFor("[MORE]")) << caller_.Screen();
  ASSERT_TRUE(caller_.Type(" "));
  ASSERT_TRUE(caller_.WaitFor("Paused Sysop")) << caller_.Screen();
  // Reading again, the console catches up with the screen as it is now.
  ASSERT_TRUE(sysop_->Resume());
  // The console shows the current screen, including the new name, rather than the output it
  // missed.
  EXPECT_TRUE(sysop_->WaitFor("Paused Sysop")) << sysop_->Screen();
  caller_.Type("q");
  ASSERT_TRUE(caller_.WaitFor("[MORE]"));
  caller_.Type(" ");
  EXPECT_EQ(sysop_->WaitExit(), 0);
  EXPECT_EQ(FirstTraderName(game_.file("TRADER.DAT")), "Paused Sysop");
}

}  // namespace
