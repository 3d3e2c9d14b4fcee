// The pause prompts and the wiping of characters behind the cursor.
#include "door/more_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "door_io_fixture.h"

namespace dl {
namespace {

using MorePromptTest = DoorIoTest;

// With ANSI, the prompt is drawn on a black background. It is erased with eight backspaces, eight
// blanks and eight more backspaces, one per character of "  [MORE]". The current colours, 14 on 4,
// are then sent again as yellow and red sequences. The local row keeps "ab" with the cursor just
// after it.
TEST_F(MorePromptTest, ErasedInPlaceAndColoursPutBack) {
  Colours().CurrentFore = 14;
  Colours().CurrentBack = 4;
  Print("ab");
  TakeSent();
  line_.Feed("z");
  MorePrompt();
  const std::string blanks = "\b\b\b\b\b\b\b\b        \b\b\b\b\b\b\b\b";
  EXPECT_EQ(TakeSent(), "\x1b[40m  \x1b[34m[\x1b[36mMORE\x1b[34m]" + blanks + "\x1b[33m\x1b[41m");
  EXPECT_EQ(line_.pending_input(), 0u);
  EXPECT_EQ(Colours().CurrentFore, 14);
  EXPECT_EQ(Colours().CurrentBack, 4);
  EXPECT_EQ(LocalRow(1), "ab");
  EXPECT_EQ(screen_.WhereX(), 3);
}

// At graphics 1 the prompt has no colour and is not erased; it stays on screen and a line end
// follows it.
TEST_F(MorePromptTest, PlainTextCallerKeepsThePromptAndGetsANewLine) {
  Session().Graphics = 1;
  line_.Feed("z");
  MorePrompt();
  EXPECT_EQ(TakeSent(), "  [MORE]\r\n");
  EXPECT_EQ(LocalRow(1), "  [MORE]");
}

// The mail check counts its calls, prints "mail!" and returns mail_answer. The test can then see
// what MorePromptWithMail does after the check.
bool mail_answer = false;
int mail_checks = 0;
bool CheckMail() {
  ++mail_checks;
  Print("mail!");
  return mail_answer;
}

// With no check set, MorePromptWithMail shows a single prompt. With a check set, the check runs
// once after the first key. A second prompt, which takes the second key, follows only when the
// check returns true.
TEST_F(MorePromptTest, WithMailPausesAgainOnlyWhenMailWasShown) {
  Session().Graphics = 1;
  SetIncomingMailCheck(nullptr);
  line_.Feed("a");
  MorePromptWithMail();
  EXPECT_EQ(TakeSent(), "  [MORE]\r\n");

  SetIncomingMailCheck(&CheckMail);
  for (bool answer : {false, true}) {
    mail_answer = answer;
    mail_checks = 0;
    line_.Feed("ab");
    MorePromptWithMail();
    EXPECT_EQ(mail_checks, 1);
    EXPECT_EQ(TakeSent(), answer ? "  [MORE]\r\nmail!  [MORE]\r\n" : "  [MORE]\r\nmail!");
    // Without mail the second key is still there for whatever reads next.
    if (!answer) {
      EXPECT_EQ(GetKey(), 'b');
    }
  }
  SetIncomingMailCheck(nullptr);
}

// A count of zero or less sends nothing. A count of n sends n backspaces, n blanks and n more
// backspaces. Locally the last three characters are erased and the cursor rests at column 4.
TEST_F(MorePromptTest, EraseBack) {
  struct Case {
    int32_t n;
    std::string sent;
  };
  const Case cases[] = {{0, ""}, {-4, ""}, {1, "\b \b"}, {3, "\b\b\b   \b\b\b"}};
  for (const Case& c : cases) {
    EraseBack(c.n);
    EXPECT_EQ(TakeSent(), c.sent) << c.n;
  }
  Print("abcdef");
  EraseBack(3);
  EXPECT_EQ(LocalRow(1), "abc");
  EXPECT_EQ(screen_.WhereX(), 4);
}

}  // namespace
}  // namespace dl
