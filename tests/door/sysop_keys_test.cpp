// The sysop's hot keys: the scan-code letters, the table, the help list, the information screen
// and the "Twit" key, through the key wait as the sysop presses them.
#include "door/sysop_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/sysop_info.h"
#include "gamedata/trader_file.h"
#include "sysop_fixture.h"

namespace dl {
namespace {

using SysopKeysTest = SysopTest;

// Each code is the letter's position in the ScanLetter string checked below; for example H sits at
// index 35.
constexpr uint8_t kAltH = 35;
constexpr uint8_t kAltI = 23;
constexpr uint8_t kAltT = 20;

// Scan codes 16 to 25 give QWERTYUIOP, 30 to 38 give ASDFGHJKL and 44 to 50 give ZXCVBNM. Every
// other code from 0 to 60 gives 0, shown here as '-'.
TEST(ScanLetter, TheThreeLetterRowsOfTheKeyboard) {
  std::string letters;
  for (int scan = 0; scan <= 60; ++scan) {
    const char letter = ScanLetter(static_cast<uint8_t>(scan));
    letters += letter == 0 ? '-' : letter;
  }
  EXPECT_EQ(letters, "----------------QWERTYUIOP----ASDFGHJKL-----ZXCVBNM----------");
}

TEST_F(SysopKeysTest, FourKeysHaveActionsAndNoOtherScanRunsOne) {
  std::string named;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (SysopKey(letter).action != nullptr) named += letter;
    if (!SysopKey(letter).name.empty()) named += SysopKey(letter).name + ",";
  }
  EXPECT_EQ(named, "CForced Chat,HHelp,ISystem Info,TTwit,");
  // Alt-Q, Alt-N, Alt-M (letters without an action), 27 and codes past the table.
  for (int scan : {0, 16, 49, 50, 27, 51, 59, 72, 255}) {
    EXPECT_FALSE(DispatchSysopKey(static_cast<uint8_t>(scan))) << scan;
  }
  // No key was read and nothing was sent, so none of the rejected codes drew a screen or reached
  // the caller.
  EXPECT_TRUE(script_.pictures.empty());
  EXPECT_EQ(TakeSent(), "");
}

// The halt comes before any time passes on the clock and before any byte goes to the caller.
TEST_F(SysopKeysTest, TwitEndsTheRunAtOnceAndSaysNothing) {
  script_.Alt(kAltT);
  EXPECT_EQ(HaltCode([] { WaitRawKey(); }), 0);
  EXPECT_EQ(TakeSent(), "");
  EXPECT_EQ(Clock(), "10:00:00");
}

// Alt-Q has a letter but no action, so the key wait returns '.' for it.
TEST_F(SysopKeysTest, AltQIsAFullStopForTheKeyWait) {
  script_.Alt(16);
  EXPECT_EQ(WaitRawKey(), '.');
}

// Picture 0 is taken when the key wait reads Alt-H, and picture 1 when 'x' closes the help. The
// caller's "k", typed while the help is up, is delivered only after the help closes.
TEST_F(SysopKeysTest, HelpListsTheFourKeysOnTheLocalScreenOnly) {
  WriteLocal("before");
  script_.Alt(kAltH);
  script_.Remote("k");  // typed while the help is up: read after it
  script_.Local('x');
  script_.Remote("z");
  EXPECT_EQ(WaitRawKey(), 'k');
  ASSERT_EQ(script_.pictures.size(), 2u);
  const std::vector<std::string>& help = script_.pictures[1];
  const std::string rule(30, '\xC4');
  const std::vector<std::string> expected = {
      "",
      "",
      "\xDA" + rule + "\xBF",
      "\xB3 MERIDUN: VESK 2 Hot-Key Help \xB3",
      "\xC0" + rule + "\xD9",
      "",
      "ALT-C:  Forced Chat",
      "ALT-H:  Help",
      "ALT-I:  System Info",
      "ALT-T:  Twit",
      "",
  };
  EXPECT_EQ(std::vector<std::string>(help.begin(), help.begin() + 11), expected);
  EXPECT_EQ(help[19], "- Any key to continue -");
  EXPECT_EQ(screen_.AttrAt(1, 1), 0x17) << "colours put back, screen restored";
  EXPECT_EQ(LocalRow(1), "before");
  // The cursor is back at column 7, right after the six characters of "before".
  EXPECT_EQ(screen_.WhereX(), 7);
  EXPECT_EQ(TakeSent(), "");
  // The caller's "z" comes on the next key wait.
  EXPECT_EQ(WaitRawKey(), 'z');
}

class SystemInfoTest : public SysopTest {
 protected:
  // Fills in a remote caller at 2400 baud on port 2, node 3, and makes the player name come from
  // the trader record. The destructor clears that global name source and the record again.
  SystemInfoTest() {
    SessionInfo& s = Session();
    s.BaudRate = 2400;
    s.Graphics = 3;
    s.TimeLeft = 45;
    s.ComPort = 2;
    s.NodeNumber = 3;
    s.BbsType = 3;
    s.DropPath = "C:\\BBS\\";
    CurrentTrader().SetName("Captain Zed");
    SetPlayerNameSource([] { return CurrentTrader().Name().str(); });
  }
  ~SystemInfoTest() override {
    SetPlayerNameSource(nullptr);
    CurrentTrader() = TraderRecord{};
  }
};

// Each line carries the colour codes in its raw text before the label and before the value. The
// time left is 45 even though the clock has moved on to 10:20.
TEST_F(SystemInfoTest, EveryLineOfBothTables) {
  clock_.Set(10, 20, 0);  // the time left shown is the one at start
  const std::vector<std::string> expected = {
      "     `9Baud rate`%: `!2400",
      "         `9Local`%: `!FALSE",
      "      `9Graphics`%: `!3",
      "     `9Time left`%: `!45",
      "      `9Com Port`%: `!2",
      "          `9User`%: `!JOHN DOE",
      "     `9VESK Name`%: `!Captain Zed",
      "  `9Access level`%: `!0",
      "   `9Node number`%: `!3",
      "   `9Locked Baud`%: `!Not Locked",
      "",
      "  `9Software    `%: `!QBBS",
      "  `9Drop file   `%: `!DORINFO3.DEF",
      "  `9Drop Path   `%:`! C:\\BBS\\",
      "",
  };
  EXPECT_EQ(SystemInfoLines(), expected);
}

// The checked indices are 9 for the locked baud, 1 for local, 11 for the software and 12 for the
// drop file. BbsType picks both the software name and the drop file; for type 7 the drop file name
// carries node 3, and type 1 gives "n/a".
TEST_F(SystemInfoTest, LockedBaudLocalAndOtherSoftware) {
  struct Case {
    int32_t locked;
    bool local;
    uint8_t bbs_type;
    std::string locked_line, local_line, software, drop_file;
  };
  const Case cases[] = {
      {19200, true, 11, "19200", "TRUE", "DOORSYS", "DOOR.SYS"},
      {0, false, 7, "Not Locked", "FALSE", "RBBS 16+", "DORINFO3.DEF"},
      {38400, false, 1, "38400", "FALSE", "Local", "n/a"},
  };
  for (const Case& c : cases) {
    Session().LockedBaud = c.locked;
    Session().Local = c.local;
    Session().BbsType = c.bbs_type;
    const std::vector<std::string> lines = SystemInfoLines();
    EXPECT_EQ(lines[9], "   `9Locked Baud`%: `!" + c.locked_line);
    EXPECT_EQ(lines[1], "         `9Local`%: `!" + c.local_line);
    EXPECT_EQ(lines[11], "  `9Software    `%: `!" + c.software);
    EXPECT_EQ(lines[12], "  `9Drop file   `%: `!" + c.drop_file);
  }
}

// Picture 1 is taken when the space answers [MORE]. The colour codes appear on screen only as
// colours, and the caller receives none of the window's text.
TEST_F(SystemInfoTest, TheWindowWaitsAtItsMorePromptAndPutsTheScreenBack) {
  WriteLocal("door text");
  script_.Alt(kAltI);
  script_.Local(' ');
  script_.Remote("k");
  EXPECT_EQ(WaitRawKey(), 'k');
  ASSERT_EQ(script_.pictures.size(), 2u);
  const std::vector<std::string>& info = script_.pictures[1];
  const std::string rule(41, '\xC4');
  EXPECT_EQ(info[1], "\xDA" + rule + "\xBF");
  EXPECT_EQ(info[2], "\xB3             VESK IGM: Docklog           \xB3");
  EXPECT_EQ(info[3], "\xC0" + rule + "\xD9");
  EXPECT_EQ(info[5], "     Baud rate: 2400");
  EXPECT_EQ(info[14], "   Locked Baud: Not Locked");
  EXPECT_EQ(info[17], "  Drop file   : DORINFO3.DEF");
  EXPECT_EQ(info[18], "  Drop Path   : C:\\BBS\\");
  EXPECT_EQ(info[20], "  [MORE]");
  EXPECT_EQ(LocalRow(1), "door text");
  EXPECT_EQ(TakeSent().find("Baud"), std::string::npos);
}

// The prompt is written on the cursor's row 3 and wiped after a single local key; the cursor then
// returns to column 5, and nothing goes to the caller.
TEST_F(SysopKeysTest, LocalMorePromptIsWipedAfterOneLocalKey) {
  screen_.GotoXY(5, 3);
  script_.Local('q');
  LocalMorePrompt();
  ASSERT_EQ(script_.pictures.size(), 1u);
  // Picture rows count from 0, so index 2 is screen row 3.
  EXPECT_EQ(script_.pictures[0][2], "      [MORE]");
  EXPECT_EQ(LocalRow(3), "");
  EXPECT_EQ(screen_.WhereX(), 5);
  EXPECT_EQ(TakeSent(), "");
}

}  // namespace
}  // namespace dl
