// The ends of start-up as the sysop sees them on the local screen.
#include <gtest/gtest.h>

#include "door/setup_error.h"
#include "session_test_machine.h"

namespace dl {
namespace {

// SetupError puts the message on row 1 and a fixed hint on rows 3 and 4, then waits on the fake
// clock. The 800 to 1000 ms window bounds that wait, and HaltCode turns the halt into its exit
// code.
TEST(SetupError, ShowsErrorAndHintWaitsAndEndsWithZero) {
  SessionTestMachine machine;
  const uint64_t before = machine.ClockMs();
  EXPECT_EQ(HaltCode([] { SetupError("Invalid parameter :YES"); }), 0);
  EXPECT_EQ(machine.Row(1), "  ERROR: Invalid parameter :YES");
  EXPECT_EQ(machine.Row(2), "");
  EXPECT_EQ(machine.Row(3), "  (HINT:  Use MERICFG.EXE's (S)etup a node option.  You MUST");
  EXPECT_EQ(machine.Row(4), "  define this node's settings!)");
  EXPECT_GT(machine.ClockMs() - before, 800u);
  EXPECT_LT(machine.ClockMs() - before, 1000u);
}

// RuntimeError halts with the code it is given, so each code is checked both as the exit code and
// inside the text of row 1; a fresh machine for each code starts from a blank screen.
TEST(SetupError, RuntimeErrorLineAndCode) {
  for (int code : {100, 106}) {
    SessionTestMachine machine;
    EXPECT_EQ(HaltCode([code] { RuntimeError(code); }), code);
    EXPECT_EQ(machine.Row(1), "Runtime error " + std::to_string(code) + " at 0000:0000.");
  }
}

}  // namespace
}  // namespace dl
