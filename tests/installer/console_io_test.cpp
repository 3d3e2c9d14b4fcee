#include "installer/console_io.h"

#include <gtest/gtest.h>

#include <string>

#include "installer/installer_state.h"
#include "tests/installer/installer_console.h"
#include "tests/support/halt_code.h"

namespace dl {
namespace {

class Console : public ::testing::Test {
 protected:
  Console() : scope_(console_.Pieces()) { ResetInstallerStateForTests(); }
  InstallerConsole console_;
  pc::MachineScope scope_;
};

TEST_F(Console, ChoiceOverYesOrDifferent) {
  // 0 in `answer` means the key is ignored: the D typed after it is what the choice answers.
  const struct {
    pc::KeyEvent key;
    char answer;
  } cases[] = {
      {{'y', 0x15}, 'Y'}, {{'Y', 0x15}, 'Y'}, {{13, 0x1C}, 'Y'}, {{'d', 0x20}, 'D'},
      {{'D', 0x20}, 'D'}, {{'n', 0x31}, 0},   {{'Q', 0x10}, 0},  {{'7', 0x08}, 0},
      {{27, 0x01}, 0},    {{8, 0x0E}, 0},     {{' ', 0x39}, 0},  {{0, 0x48}, 0},
      {{0, 0x3B}, 0},
  };
  for (const auto& c : cases) {
    InstallerConsole fresh;
    pc::MachineScope scope(fresh.Pieces());
    ForgetPendingScan();
    if (c.key.ch == 0) {
      fresh.keys.Extended(c.key.scan);
    } else {
      fresh.keys.Type(std::string(1, static_cast<char>(c.key.ch)));
    }
    if (c.answer == 0) fresh.keys.Type("d");
    EXPECT_EQ(ConsoleChoice("YD"), c.answer == 0 ? 'D' : c.answer) << int{c.key.ch};
    EXPECT_TRUE(fresh.keys.AllTyped()) << int{c.key.ch};
    // Nothing is echoed.
    EXPECT_EQ(fresh.screen.CharAt(1, 1), ' ') << int{c.key.ch};
    EXPECT_EQ(fresh.screen.WhereX(), 1) << int{c.key.ch};
  }
}

TEST_F(Console, TheScanCodeOfAnExtendedKeyReadsAsACharacter) {
  console_.keys.Extended(pc::scan::kPgUp);  // 49h, the code of I
  EXPECT_EQ(ConsoleChoice("UIQ"), 'I');
  EXPECT_TRUE(console_.keys.AllTyped());
}

// A terminal that goes while the installer waits for a key ends it, as a hang-up would, rather
// than leaving it waiting for ever or reading the silence as keys.
TEST_F(Console, ATerminalThatHasGoneEndsTheInstaller) {
  console_.keys.Type("n").HangUp();
  EXPECT_EQ(testing_support::HaltCode([] { ConsoleChoice("YD"); }), 0);
  EXPECT_TRUE(console_.keys.AllTyped());
}

TEST_F(Console, MorePromptLeavesNothingAndTheCursorWhereItBegan) {
  ConsolePrint("Hello");
  console_.keys.Type(" ");
  ConsoleMorePrompt();
  EXPECT_EQ(console_.Row(1).substr(0, 13), "Hello        ");
  EXPECT_EQ(console_.Row(1).find("MORE"), std::string::npos);
  EXPECT_EQ(console_.screen.WhereX(), 6);
  EXPECT_EQ(console_.screen.WhereY(), 1);
  EXPECT_EQ(console_.seen[0].column, 14);  // waiting after "  [MORE]"
}

TEST_F(Console, MorePromptTakesBothHalvesOfAnExtendedKey) {
  console_.keys.Extended(pc::scan::kPgUp).Type("q");
  ConsoleMorePrompt();
  EXPECT_EQ(ConsoleChoice("IUQ"), 'Q');
}

TEST_F(Console, PrintRendersColourCodesAndLineEnds) {
  ConsolePrintLn("`@Red");
  ConsolePrint("`r1`%X");
  EXPECT_EQ(console_.screen.CharAt(1, 1), 'R');
  EXPECT_EQ(console_.screen.AttrAt(1, 1), 0x0C);
  EXPECT_EQ(console_.screen.CharAt(1, 2), 'X');
  EXPECT_EQ(console_.screen.AttrAt(1, 2), 0x1F);
}

}  // namespace
}  // namespace dl
