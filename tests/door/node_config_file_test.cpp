// NODE<n>.DAT read from the program's directory: missing files, node 0, bad values, the
// command line beside it, and files of any shape.
#include <gtest/gtest.h>

#include "door/node_config.h"
#include "session_files_fixture.h"

namespace dl {
namespace {

// The node number "3" on the command line selects NODE3.DAT. BBSDROP is upper-cased and gains a
// trailing backslash, PORT2 fills index 1 of the port arrays, and QBBS is type 3.
TEST(ReadNodeConfig, ReadsTheFileOfTheNodeInTheProgramDirectory) {
  SessionFiles files;
  files.Write("NODE3.DAT",
              "; node three\r\nBBSTYPE QBBS\r\nMONO\r\nSTATFORE 14\r\nSTATBACK 2\r\n"
              "FOSSIL\r\nCOMPORT 2\r\nBBSDROP c:\\bbs\\node3\r\nNOOPEN\r\nPORT2 2E8 5\r\n");
  files.Args({"3"});
  ReadNodeConfig();
  const SessionInfo& s = Session();
  EXPECT_EQ(s.NodeNumber, 3);
  EXPECT_EQ(s.BbsType, 3);
  EXPECT_FALSE(s.ColourOn);
  EXPECT_EQ(s.StatusFore, 14);
  EXPECT_EQ(s.StatusBack, 2);
  EXPECT_TRUE(s.UseFossil);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.DropPath.view(), "C:\\BBS\\NODE3\\");
  EXPECT_TRUE(s.KeepPortSettings);
  EXPECT_EQ(s.PortBase[1], 0x2E8);
  EXPECT_EQ(s.PortIrq[1], 5);
  EXPECT_FALSE(s.Local);
}

TEST(ReadNodeConfig, DefaultsStandWithoutAFile) {
  SessionFiles files;
  // These fields are preset away from their defaults, so the checks prove ReadNodeConfig resets
  // them even when it reads no file. The -1 halt code is the one that every successful read in
  // this file gives.
  Session().ColourOn = false;
  Session().BbsType = 9;
  Session().StatusLineOn = true;
  Session().UseFossil = true;
  Session().LockedBaud = 2400;
  files.Args({});  // node 0: no NODE0.DAT is looked for, and there is none
  EXPECT_EQ(HaltCode([] { ReadNodeConfig(); }), -1);
  EXPECT_TRUE(Session().ColourOn);
  EXPECT_EQ(Session().BbsType, 1);
  EXPECT_FALSE(Session().StatusLineOn);
  EXPECT_FALSE(Session().UseFossil);
  EXPECT_EQ(Session().LockedBaud, 0);
  // Nothing at all is written to the local screen.
  EXPECT_EQ(files.Rows(25), "");
}

TEST(ReadNodeConfig, MissingFileIsASetupErrorWithTheFullName) {
  SessionFiles files;
  files.Args({"3"});
  // A missing file halts with code 0.
  EXPECT_EQ(HaltCode([] { ReadNodeConfig(); }), 0);
  const std::string name = NodeConfigFileName();
  // The 11 characters cut from the program path are "DOCKLOG.EXE", so the name is the program's
  // directory plus NODE3.DAT.
  EXPECT_EQ(name, files.game().dos().ProgramPath().substr(
                      0, files.game().dos().ProgramPath().size() - 11) +
                      "NODE3.DAT");
  // Rows(3) joins the rows, so an error line wrapped past column 80 still matches from its start.
  EXPECT_EQ(
      files.Rows(3).substr(0, 160).find("  ERROR: Configuration file, " + name + ", is missing!"),
      0u);
}

TEST(ReadNodeConfig, BadValueStopsTheReadAfterTheLinesBeforeIt) {
  // In each case the LOCKBAUD line before the bad line is applied and the one after it is never
  // read. For "STATUS" alone, ConfigWord gives an empty value, so the message ends at the colon.
  for (std::string_view bad : {"STATUS yes", "BBSTYPE qbbx", "STATUS"}) {
    SessionFiles files;
    files.Write("NODE1.DAT", "LOCKBAUD 9600\r\n" + std::string(bad) + "\r\nLOCKBAUD 19200\r\n");
    files.Args({"1"});
    EXPECT_EQ(HaltCode([] { ReadNodeConfig(); }), 0) << bad;
    EXPECT_EQ(Session().LockedBaud, 9600) << bad;
    const std::string value = ConfigWord(bad, 2);
    EXPECT_EQ(files.Row(1), "  ERROR: Invalid parameter :" + value) << bad;
  }
}

TEST(ReadNodeConfig, CommandLineAgainstTheFile) {
  struct Case {
    std::vector<std::string> args;
    std::string file;
    int32_t locked_baud;
    std::string drop_path;
    bool local;
  };
  // The node number may come before or after the switches. /B and /P give the values used when the
  // file has no LOCKBAUD or BBSDROP line.
  const Case cases[] = {
      {{"/B19200", "2"}, "", 19200, "", false},
      {{"/B19200", "2"}, "LOCKBAUD 38400\r\n", 38400, "", false},        // the file wins over /B
      {{"2"}, "LOCKBAUD 2400\r\nLOCKBAUD 57600\r\n", 57600, "", false},  // the later line wins
      {{"/Pd:\\drop", "2"}, "", 0, "D:\\DROP\\", false},
      {{"/Pd:\\drop", "2"}, "BBSDROP e:\\other\r\n", 0, "E:\\OTHER\\", false},
      {{"2", "/l"}, "COMPORT 1\r\n", 0, "", true},  // /L applied after the file
  };
  for (const Case& c : cases) {
    SessionFiles files;
    files.Write("NODE2.DAT", c.file);
    files.Args(c.args);
    // This call is not wrapped in HaltCode, so none of these cases may halt.
    ReadNodeConfig();
    EXPECT_EQ(Session().LockedBaud, c.locked_baud) << c.file;
    EXPECT_EQ(Session().DropPath.view(), c.drop_path) << c.file;
    EXPECT_EQ(Session().Local, c.local) << c.file;
  }
}

TEST(ReadNodeConfig, FilesOfAnyShape) {
  struct Case {
    std::string bytes;
    uint8_t bbs_type;
    std::string_view note;
  };
  std::string junk;
  // Since 37 is odd, each run of 256 values of i gives every byte value once, so the 4096 bytes
  // hold each value 16 times, Ctrl-Z, CR and LF included.
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 37) & 0xFF));
  // A bbs_type of 0 marks a case that must halt with a setup error. A 70000-character line with no
  // keyword is passed over, and an empty file leaves the default type 1.
  const Case cases[] = {
      {"BBSTYPE WWIV", 5, "no line end at the end"},
      {"BBSTYPE WWIV\nSTATUS ON\n", 5, "LF line ends"},
      {std::string(70000, 'A') + "\r\nBBSTYPE PHOENIX\r\n", 8, "a line of 70000 characters"},
      {"BBSTYPE " + std::string(300, 'W') + "\r\n", 0, "overlong value: a setup error"},
      {"BBSTYPE TRIBBS\r\n\x1A" + junk, 14, "junk after Ctrl-Z is not read"},
      {"\r\n\r\n   \r\n;;\r\nBBSTYPE SPITFIRE\r\n", 12, "empty and comment lines"},
      {"", 1, "empty file"},
  };
  for (const Case& c : cases) {
    SessionFiles files;
    files.Write("NODE5.DAT", c.bytes);
    files.Args({"5"});
    const int code = HaltCode([] { ReadNodeConfig(); });
    if (c.bbs_type == 0) {
      EXPECT_EQ(code, 0) << c.note;
    } else {
      EXPECT_EQ(code, -1) << c.note;
      EXPECT_EQ(Session().BbsType, c.bbs_type) << c.note;
    }
  }
  // The junk may or may not hold a bad BBSTYPE or STATUS line, so either a setup halt or a normal
  // return is accepted; any other result fails.
  SessionFiles files;  // binary junk of every byte value ends cleanly one way or the other
  files.Write("NODE5.DAT", junk);
  files.Args({"5"});
  const int code = HaltCode([] { ReadNodeConfig(); });
  EXPECT_TRUE(code == -1 || code == 0);
}

}  // namespace
}  // namespace dl
