// The environment's say over the real serial lines: PC_COM1..PC_COM4 and PC_FOSSIL.
#include "platform/serial_setup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace pc {
namespace {

// Each test starts and ends with all five variables unset, so a value set by one test cannot leak
// into another.
class SerialEnvironment : public ::testing::Test {
 protected:
  SerialEnvironment() { Clear(); }
  ~SerialEnvironment() override { Clear(); }
  static void Clear() {
    for (const char* name : {"PC_COM1", "PC_COM2", "PC_COM3", "PC_COM4", "PC_FOSSIL"}) {
      unsetenv(name);
    }
  }
};

TEST_F(SerialEnvironment, StdioHeldByAnyComLineKeepsTheConsoleOff) {
  struct Case {
    const char* name;
    const char* value;
    bool on_stdio;
  };
  // A value counts as standard I/O when it is stdio, fd:0 or fd:1, with or without options after a
  // comma; fd:5, a tty path and unparsed text do not.
  const Case cases[] = {
      {"PC_COM1", "stdio", true},     {"PC_COM3", "stdio,utf8", true},
      {"PC_COM2", "fd:0", true},      {"PC_COM4", "fd:1,telnet", true},
      {"PC_COM1", "fd:5", false},     {"PC_COM1", "tty:/dev/ttyS0", false},
      {"PC_COM2", "nonsense", false},
  };
  EXPECT_FALSE(ComLineOnStdio());
  for (const Case& c : cases) {
    // Cleared before each row, so only that row's single variable is set when it is judged.
    Clear();
    setenv(c.name, c.value, 1);
    EXPECT_EQ(ComLineOnStdio(), c.on_stdio) << c.name << "=" << c.value;
  }
}

TEST_F(SerialEnvironment, LineTextNotUnderstoodGivesAPortWithoutCarrier) {
  setenv("PC_COM2", "modem:fast", 1);
  EXPECT_FALSE(OpenComLine(2)->Carrier());
}

// Unset and "0" both leave the FOSSIL off; "1" turns it on.
TEST_F(SerialEnvironment, FossilIsLoadedOnlyWhenPcFossilIsOne) {
  EXPECT_FALSE(FossilLoadedFromEnvironment());
  setenv("PC_FOSSIL", "0", 1);
  EXPECT_FALSE(FossilLoadedFromEnvironment());
  setenv("PC_FOSSIL", "1", 1);
  EXPECT_TRUE(FossilLoadedFromEnvironment());
}

}  // namespace
}  // namespace pc
