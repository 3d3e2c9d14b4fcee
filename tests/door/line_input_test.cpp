// Hot-key choices, line input with its editing and the stacked commands.
#include "door/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "door_io_fixture.h"

namespace dl {
namespace {

using LineInputTest = DoorIoTest;

// Each case gives the choices, the keys typed and the choice returned. A key matches a choice in
// either case and comes back upper case, so "qa" with A gives 'A'. Enter picks the first choice,
// giving 'Q'. Keys that match no choice, such as x and ?, are read and passed over.
TEST_F(LineInputTest, GetChoice) {
  struct Case {
    std::string choices;
    std::string typed;
    uint8_t choice;
  };
  const Case cases[] = {
      {"YN", "y", 'Y'}, {"YN", "\r", 'Y'}, {"YN", "x?n", 'N'},
      {"qa", "A", 'A'}, {"qa", "\r", 'Q'}, {"1!", "!", '!'},
  };
  for (const Case& c : cases) {
    line_.Feed(c.typed);
    EXPECT_EQ(GetChoice(c.choices), c.choice) << c.choices << " " << c.typed;
    EXPECT_EQ(line_.pending_input(), 0u);
    EXPECT_EQ(TakeSent(), "") << "a choice is not echoed";
  }
}

// Each case gives the stack before, the command taken and the stack left. The first ; is removed
// together with the command. An empty stack, or one that starts with ;, gives an empty command.
TEST(TakeStackedCommand, TakesUpToTheFirstSeparator) {
  struct Case {
    std::string stack;
    std::string command;
    std::string rest;
  };
  const Case cases[] = {
      {"", "", ""},    {"Bob", "Bob", ""}, {"Y;Bob;10", "Y", "Bob;10"},
      {";B", "", "B"}, {"A;", "A", ""},
  };
  for (const Case& c : cases) {
    DoorInput().StackedCommands.Assign(c.stack);
    EXPECT_EQ(TakeStackedCommand(), c.command) << c.stack;
    EXPECT_EQ(DoorInput().StackedCommands.view(), c.rest) << c.stack;
  }
  // This test has no fixture to reset the input state. Restoring the default keeps the stack set
  // here out of later tests.
  DoorInput() = InputState{};
}

// LinesSincePause is set to 12 before each line, and reading the line leaves it at 2 every time.
// Each erased character is echoed as "\b \b". In the second case the two leading backspaces find
// nothing to erase and echo nothing.
TEST_F(LineInputTest, EditingAndEcho) {
  struct Case {
    std::string typed;
    std::string result;
    std::string echo;
  };
  const Case cases[] = {
      {"Hello\r", "Hello", "Hello\r\n"},
      {"\b\bab\b\bc\r", "c", "ab\b \b\b \bc\r\n"},  // backspace on nothing echoes nothing
      {"\r", "", "\r\n"},
      {"a\tb\x1b[Ac\r", "a.b.c", "a.b.c\r\n"},  // tab and cursor keys are full stops
      {"MiXed\r", "MiXed", "MiXed\r\n"},
      {"abc\x7f\x7f\r", "a", "abc\b \b\b \b\r\n"},  // DEL erases as backspace does
  };
  for (const Case& c : cases) {
    line_.Feed(c.typed);
    DoorOutput().LinesSincePause = 12;
    EXPECT_EQ(InputLine().view(), c.result) << c.typed;
    EXPECT_EQ(TakeSent(), c.echo) << c.typed;
    EXPECT_EQ(DoorOutput().LinesSincePause, 2) << c.typed;
  }
}

// Characters past the 255th are echoed but not stored: 260 are typed and 255 are kept.
TEST_F(LineInputTest, KeepsAtMost255CharactersButEchoesAll) {
  line_.Feed(std::string(260, 'x') + "\r");
  EXPECT_EQ(InputLine().view(), std::string(255, 'x'));
  EXPECT_EQ(TakeSent(), std::string(260, 'x') + "\r\n");
}

// With stacking on, the typed line is split at each ;. The first answer returns at once, and
// "Bob;10" waits in StackedCommands.
TEST_F(LineInputTest, StackedAnswersComeOneAtATime) {
  line_.Feed("Y;Bob;10\r");
  EXPECT_EQ(InputLine().view(), "Y");
  EXPECT_EQ(TakeSent(), "Y;Bob;10\r\n");
  EXPECT_EQ(DoorInput().StackedCommands.view(), "Bob;10");
  // The rest come without a key, echoed as if typed.
  EXPECT_EQ(InputLine().view(), "Bob");
  EXPECT_EQ(TakeSent(), "Bob\r\n");
  EXPECT_EQ(InputLine().view(), "10");
  EXPECT_EQ(TakeSent(), "10\r\n");
  EXPECT_TRUE(DoorInput().StackedCommands.empty());
}

// After "A" the stack holds ";B". The empty command is taken and leaves "B", and because it is
// empty a line is read from the caller instead.
TEST_F(LineInputTest, AnEmptyStackedCommandReadsALineAndANewLineReplacesTheStack) {
  line_.Feed("A;;B\r");
  EXPECT_EQ(InputLine().view(), "A");
  line_.Feed("typed\r");
  EXPECT_EQ(InputLine().view(), "typed");
  EXPECT_EQ(DoorInput().StackedCommands.view(), "B");
  EXPECT_EQ(InputLine().view(), "B");

  // Here the empty command before Y also makes the door read a line. That newly typed line "C;D"
  // is itself stacked, and its rest "D" replaces the waiting "Y".
  line_.Feed("X;;Y\r");
  EXPECT_EQ(InputLine().view(), "X");
  line_.Feed("C;D\r");
  EXPECT_EQ(InputLine().view(), "C");
  EXPECT_EQ(DoorInput().StackedCommands.view(), "D");
}

// With StackingOn false, ; is kept as an ordinary character.
TEST_F(LineInputTest, WithoutStackingTheLineComesWhole) {
  DoorInput().StackingOn = false;
  line_.Feed("A;B\r");
  EXPECT_EQ(InputLine().view(), "A;B");
  EXPECT_TRUE(DoorInput().StackedCommands.empty());
}

// GetChoice reads its key from the caller even while "N;x" is stacked, and it leaves the stack
// untouched.
TEST_F(LineInputTest, KeysNeverComeFromTheStack) {
  DoorInput().StackedCommands = "N;x";
  line_.Feed("y");
  EXPECT_EQ(GetChoice("YN"), 'Y');
  EXPECT_EQ(DoorInput().StackedCommands.view(), "N;x");
}

}  // namespace
}  // namespace dl
