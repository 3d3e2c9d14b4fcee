// The command line: node number and switches, in any order and any case.
#include "door/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/session_info.h"

namespace dl {
namespace {

TEST(ParseCommandLine, NodeNumberAndSwitches) {
  struct Case {
    std::vector<std::string> args;
    uint8_t node;
    int32_t locked_baud;
    uint8_t com_port;
    std::string drop_path;
    bool local;
  };
  const Case cases[] = {
      {{}, 0, 0, 0, "", false},
      {{"3", "/l"}, 3, 0, 0, "", true},
      {{"/L", "3"}, 3, 0, 0, "", true},
      {{"/B19200", "2"}, 2, 19200, 0, "", false},
      {{"/bfast"}, 0, 0, 0, "", false},  // not a number: 0
      {{"/C2", "1"}, 1, 0, 2, "", false},
      {{"/C258"}, 0, 0, 2, "", false},  // low 8 bits
      {{"/pc:\\bbs"}, 0, 0, 0, "C:\\BBS\\", false},
      {{"/Pc:\\bbs\\"}, 0, 0, 0, "C:\\BBS\\", false},
      {{"/P"}, 0, 0, 0, "\\", false},
      {{"/X", "4"}, 4, 0, 0, "", false},  // a letter without a meaning changes nothing
      {{"2", "7"}, 7, 0, 0, "", false},   // the last plain argument wins
      {{"7", "abc"}, 0, 0, 0, "", false},
      {{"/"}, 0, 0, 0, "", false},  // a lone slash is a plain argument
      {{"-5"}, 251, 0, 0, "", false},
      {{"300"}, 44, 0, 0, "", false},
      {{"99999999999999"}, 0, 0, 0, "", false},
  };
  for (const Case& c : cases) {
    Session() = SessionInfo{};
    Session().NodeNumber = 9;  // the parse starts from node 0 whatever came before
    SetProgramArguments(c.args);
    ParseCommandLine();
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(Session().NodeNumber, c.node) << label;
    EXPECT_EQ(Session().LockedBaud, c.locked_baud) << label;
    EXPECT_EQ(Session().ComPort, c.com_port) << label;
    EXPECT_EQ(Session().DropPath.view(), c.drop_path) << label;
    EXPECT_EQ(LocalSwitchPending(), c.local) << label;
    EXPECT_FALSE(Session().Local) << label;  // /L waits for the node configuration reader
  }
}

TEST(ParseCommandLine, ArgvSkipsTheProgramName) {
  std::string program = "docklog", node = "5", sw = "/l";
  char* argv[] = {program.data(), node.data(), sw.data(), nullptr};
  Session() = SessionInfo{};
  SetProgramArguments(3, argv);
  ParseCommandLine();
  EXPECT_EQ(Session().NodeNumber, 5);
  EXPECT_TRUE(LocalSwitchPending());
  SetProgramArguments({});
}

}  // namespace
}  // namespace dl
