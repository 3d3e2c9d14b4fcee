// NODE<n>.DAT lines: word splitting, comments, and every keyword applied to the session.
#include "door/node_config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace dl {
namespace {

// ConfigWord(line, n) gives the n-th space-separated word upper-cased. ConfigRest gives everything
// after the first word in its own case, with the outer blanks removed and the inner spacing kept,
// as "2e8   5" shows. A ';' in the first or second character makes the line a comment with no
// words; in the third character it is part of a word.
TEST(ConfigWords, SplitsAtBlanksOnly) {
  struct Case {
    std::string_view line;
    std::string_view w1, w2, w3, rest;
    int count;
  };
  const Case cases[] = {
      {"COLOR", "COLOR", "", "", "", 1},
      {"bbstype  wwiv", "BBSTYPE", "WWIV", "", "wwiv", 2},
      {"  port2 2e8   5  ", "PORT2", "2E8", "5", "2e8   5", 3},
      {"BBSNAME  The Dark Side  ", "BBSNAME", "THE", "DARK", "The Dark Side", 3},
      {"COLOR\t", "COLOR\t", "", "", "", 1},  // a tab is part of the word
      {"a\tb c", "A\tB", "C", "", "c", 2},
      {";COLOR", "", "", "", "", 0},
      {" ;COLOR", "", "", "", "", 0},  // ";" as the second character is a comment too
      {"  ;COLOR", ";COLOR", "", "", "", 1},
      {"", "", "", "", "", 0},
      {"     ", "", "", "", "", 0},
      {"x;", "", "", "", "", 0},  // a second-character ";" makes any line a comment
  };
  for (const Case& c : cases) {
    // For comment and blank lines only the count is checked.
    if (c.count != 0) {
      EXPECT_EQ(ConfigWord(c.line, 1), c.w1) << c.line;
      EXPECT_EQ(ConfigWord(c.line, 2), c.w2) << c.line;
      EXPECT_EQ(ConfigWord(c.line, 3), c.w3) << c.line;
      EXPECT_EQ(ConfigRest(c.line), c.rest) << c.line;
    }
    EXPECT_EQ(ConfigWordCount(c.line), c.count) << c.line;
  }
}

// Both tables are indexed by BBS type code: 3 is DORINFOx.DEF, 11 is DOOR.SYS and 14 is
// TRIBBS.SYS. Codes past the table, 15 and 255, give empty strings.
TEST(BbsTypeTables, NamesAndDropFiles) {
  EXPECT_EQ(BbsSoftwareName(0), "Maint");
  EXPECT_EQ(BbsSoftwareName(7), "RBBS 16+");
  EXPECT_EQ(BbsSoftwareName(13), "2am-bbs");
  EXPECT_EQ(DropFileName(3), "DORINFOx.DEF");
  EXPECT_EQ(DropFileName(11), "DOOR.SYS");
  EXPECT_EQ(DropFileName(14), "TRIBBS.SYS");
  EXPECT_EQ(BbsSoftwareName(15), "");
  EXPECT_EQ(DropFileName(255), "");
}

// Each line is paired with a predicate over the resulting session, and the note is appended to the
// failure message.
struct LineCase {
  std::string_view line;
  std::function<bool(const SessionInfo&)> holds;
  std::string_view note;
};

// The cases pin the number rules. STATFORE 270 keeps the low byte, 270 & 0xFF = 14. A word that is
// not a number gives 0. LOCKBAUD takes a '$' hex prefix and gives 0 on overflow. PORTn reads its
// base in hex into index n-1, so 12345 becomes 0x12345 and keeps its low 16 bits, 0x2345. An IRQ
// of 300 keeps its low byte, 44. "0x2E8" reads as 0.
TEST(ApplyNodeConfigLine, EveryKeyword) {
  const LineCase cases[] = {
      {"MONO", [](const SessionInfo& s) { return !s.ColourOn; }, "mono"},
      {"color", [](const SessionInfo& s) { return s.ColourOn; }, "colour back on"},
      {"BBSTYPE QBBS", [](const SessionInfo& s) { return s.BbsType == 3; }, ""},
      {"bbstype  wwiv", [](const SessionInfo& s) { return s.BbsType == 5; }, "lower case"},
      {"BBSTYPE WC30", [](const SessionInfo& s) { return s.BbsType == 11; }, ""},
      {"BBSTYPE DOORSYS", [](const SessionInfo& s) { return s.BbsType == 11; }, ""},
      {"BBSTYPE 2am-bbs", [](const SessionInfo& s) { return s.BbsType == 13; }, ""},
      {"BBSTYPE RBBS16+", [](const SessionInfo& s) { return s.BbsType == 7; }, ""},
      {"BBSTYPE TRIBBS", [](const SessionInfo& s) { return s.BbsType == 14; }, ""},
      {"BBSTYPE LOCAL", [](const SessionInfo& s) { return s.BbsType == 1; }, ""},
      {"STATUS on", [](const SessionInfo& s) { return s.StatusLineOn; }, ""},
      {"STATUS OFF", [](const SessionInfo& s) { return !s.StatusLineOn; }, ""},
      {"BBSDROP c:\\bbs\\node1",
       [](const SessionInfo& s) { return s.DropPath.view() == "C:\\BBS\\NODE1\\"; }, ""},
      {"BBSDROP C:\\BBS\\", [](const SessionInfo& s) { return s.DropPath.view() == "C:\\BBS\\"; },
       ""},
      {"BBSDROP", [](const SessionInfo& s) { return s.DropPath.view() == "\\"; }, "no value"},
      {"FOSSIL", [](const SessionInfo& s) { return s.UseFossil && !s.FossilPreset; }, ""},
      {"XFOSSIL", [](const SessionInfo& s) { return s.UseFossil && s.FossilPreset; }, ""},
      {"NORESET", [](const SessionInfo& s) { return s.KeepDriverPorts; }, ""},
      {"NOOPEN", [](const SessionInfo& s) { return s.KeepPortSettings; }, ""},
      {"STATFORE 14", [](const SessionInfo& s) { return s.StatusFore == 14; }, ""},
      {"STATBACK 4", [](const SessionInfo& s) { return s.StatusBack == 4; }, ""},
      {"STATFORE 270", [](const SessionInfo& s) { return s.StatusFore == 14; }, "low 8 bits"},
      {"STATBACK blue", [](const SessionInfo& s) { return s.StatusBack == 0; }, "not a number"},
      {"COMPORT 2", [](const SessionInfo& s) { return s.ComPort == 2; }, ""},
      {"LOCKBAUD 38400", [](const SessionInfo& s) { return s.LockedBaud == 38400; }, ""},
      {"LOCKBAUD $9600", [](const SessionInfo& s) { return s.LockedBaud == 0x9600; }, "hex"},
      {"LOCKBAUD 99999999999", [](const SessionInfo& s) { return s.LockedBaud == 0; }, ""},
      {"PORT2 2E8 5",
       [](const SessionInfo& s) { return s.PortBase[1] == 0x2E8 && s.PortIrq[1] == 5; }, ""},
      {"port4 2e8 300",
       [](const SessionInfo& s) { return s.PortBase[3] == 0x2E8 && s.PortIrq[3] == 44; }, ""},
      {"PORT1 0x2E8 4",
       [](const SessionInfo& s) { return s.PortBase[0] == 0 && s.PortIrq[0] == 4; }, "0x"},
      {"PORT3 12345 7",
       [](const SessionInfo& s) { return s.PortBase[2] == 0x2345 && s.PortIrq[2] == 7; },
       "low 16 bits"},
      {"PORT1", [](const SessionInfo& s) { return s.PortBase[0] == 0 && s.PortIrq[0] == 0; },
       "no values"},
  };
  for (const LineCase& c : cases) {
    SessionInfo session;
    // Colour starts opposite to what the line should leave, so "color" must turn it on and MONO
    // must turn it off.
    session.ColourOn = c.line != "color";  // so that each colour line has to change it
    // Presetting every port entry to 1 makes the lines that should leave 0 show that they really
    // wrote it.
    session.PortBase = {1, 1, 1, 1};
    session.PortIrq = {1, 1, 1, 1};
    std::string error;
    EXPECT_TRUE(ApplyNodeConfigLine(c.line, session, error)) << c.line;
    EXPECT_TRUE(c.holds(session)) << c.line << " " << c.note;
    EXPECT_EQ(error, "") << c.line;
  }
}

// Comments, unknown keywords and keywords with no effect must return true and leave the compared
// fields as a fresh session has them. The words are matched whole, so COLOR1, COMPORTS and PORT5
// match nothing. The tab in "COLOR\t" is part of the word.
TEST(ApplyNodeConfigLine, KeywordsWithoutEffectChangeNothing) {
  const std::string_view lines[] = {
      "SYSOPFIRST John",
      "SYSOPLAST Smith",
      "BBSNAME The Board",
      "PAUSECODE [PAUSE]",
      "MAXTIME 60",
      "ALLNODES",
      "COLOR1",
      "UNKNOWN 1 2",
      "  ;COLOR",
      "COLOR\t",
      "; comment",
      "PORT5 3F8 4",
      "PORT 3F8 4",
      "COMPORTS 2",
      "",
      "\x01\xff\x7f junk",
  };
  for (std::string_view line : lines) {
    SessionInfo session;
    std::string error;
    EXPECT_TRUE(ApplyNodeConfigLine(line, session, error)) << line;
    const SessionInfo fresh;
    EXPECT_EQ(session.ColourOn, fresh.ColourOn) << line;
    EXPECT_EQ(session.BbsType, fresh.BbsType) << line;
    EXPECT_EQ(session.ComPort, fresh.ComPort) << line;
    EXPECT_EQ(session.PortBase, fresh.PortBase) << line;
    EXPECT_EQ(session.PortIrq, fresh.PortIrq) << line;
    EXPECT_EQ(session.LockedBaud, fresh.LockedBaud) << line;
    EXPECT_EQ(session.DropPath, fresh.DropPath) << line;
  }
}

// A rejected line returns false with "Invalid parameter :" followed by the upper-cased value word,
// or nothing after the colon when the value is missing. MAINT names code 0 yet is refused.
TEST(ApplyNodeConfigLine, BadBbsTypeOrStatusGivesTheSetupErrorText) {
  struct Case {
    std::string_view line;
    std::string_view text;
  };
  const Case cases[] = {
      {"BBSTYPE qbbx", "Invalid parameter :QBBX"},   {"BBSTYPE", "Invalid parameter :"},
      {"BBSTYPE MAINT", "Invalid parameter :MAINT"},  // codes 0 and 2 cannot be chosen
      {"STATUS yes", "Invalid parameter :YES"},      {"STATUS", "Invalid parameter :"},
  };
  for (const Case& c : cases) {
    SessionInfo session;
    std::string error;
    EXPECT_FALSE(ApplyNodeConfigLine(c.line, session, error)) << c.line;
    EXPECT_EQ(error, c.text);
  }
  SessionInfo session;
  std::string error;
  // The 200-character value comes back cut to its first 80 characters.
  const std::string long_value = "BBSTYPE " + std::string(200, 'q');
  EXPECT_FALSE(ApplyNodeConfigLine(long_value, session, error));
  EXPECT_EQ(error, "Invalid parameter :" + std::string(80, 'Q'));  // words are cut at 80
}

}  // namespace
}  // namespace dl
