#include "igm/missing_game.h"

#include <string>

#include "door/more_prompt.h"
#include "door/output.h"
#include "gamedata/messages.h"
#include "gamedata/trader_file.h"
#include "igm/loader_messages.h"
#include "mail/incoming_mail.h"
#include "tests/igm/igm_fixture.h"
#include "tests/support/halt_code.h"

namespace dl {
namespace {

using testing_support::HaltCode;

class MissingGameTest : public IgmTest {
 protected:
  // The exit code of the screen, which ends the program.
  static int ShowScreen() { return HaltCode(ShowMissingGameScreen); }
};

int mail_checks = 0;

bool MailWithMoney() {
  ++mail_checks;
  if (mail_checks == 1) CurrentTrader().SetBankBucks(CurrentTrader().BankBucks() + 500);
  return mail_checks == 1;
}

bool NoMail() {
  ++mail_checks;
  return false;
}

TEST_F(MissingGameTest, ShowsTheScreenWithTwoPausesAndEndsWithCodeZero) {
  WriteStandardTraders();
  mail_checks = 0;
  SetIncomingMailCheck(NoMail);
  Type("  ");
  EXPECT_EQ(ShowScreen(), 0);
  EXPECT_TRUE(AllTyped());
  EXPECT_EQ(mail_checks, 2);
  EXPECT_EQ(RowText(3), "              EXCUSE ME!");
  EXPECT_EQ(RowText(5), "              I know you're eager to play the game - But");
  EXPECT_EQ(RowText(6), "              I'm afraid you're going to have to run MERICFG.EXE");
  EXPECT_EQ(RowText(7), "              first.  (to create the GAME.DAT file)");
  EXPECT_EQ(RowText(9), "              Thats life.");
  EXPECT_EQ(
      TraderFile().substr(0, kTraderRecordSize),
      std::string(reinterpret_cast<const char*>(written()[0].bytes.data()), kTraderRecordSize));
}

TEST_F(MissingGameTest, MoneyThatArrivedByMailIsSaved) {
  WriteStandardTraders();
  mail_checks = 0;
  SetIncomingMailCheck(MailWithMoney);
  Type("   ");  // the second pause after the mail, then the last one
  EXPECT_EQ(ShowScreen(), 0);
  EXPECT_EQ(TraderOnDisk(1).BankBucks(), written()[0].BankBucks() + 500);
}

TEST_F(MissingGameTest, AnUnchangedPlayerIsNotWrittenOverAnotherNodesChange) {
  WriteStandardTraders();
  mail_checks = 0;
  SetIncomingMailCheck(NoMail);
  // Another node changes the player's record while the screen waits.
  TraderRecord changed = written()[0];
  changed.SetSpaceBucks(42);
  std::string file = TraderFile();
  file.replace(0, kTraderRecordSize,
               std::string(reinterpret_cast<const char*>(changed.bytes.data()), kTraderRecordSize));
  dir_.WriteFile("TRADER.DAT", file);
  Type("  ");
  EXPECT_EQ(ShowScreen(), 0);
  EXPECT_EQ(TraderOnDisk(1).SpaceBucks(), 42);
}

// Mail with money and a cartel change, read at the first pause.
const char* const kMoneyMail = "@MONEY 5000\r\n@NOCARTEL\r\n@MESSAGE Ann\r\n  `9hi\r\n@DONE\r\n";

struct LaterPause {
  const char* note;
  const char* keys;   // the keys answered before the line goes
  std::string shown;  // what the screen shows when it goes
};

TEST_F(MissingGameTest, MoneyByMailIsSavedWhicheverLaterPauseTheLineGoesAt) {
  const LaterPause pauses[] = {
      {"the pause that follows the mail", " ", std::string(78, '\xC4') + "\r\n\r\n  [MORE]"},
      {"the pause after Thats life.", "  ", "Thats life.\r\n  [MORE]"},
      {"no hang-up", "   ", ""},
  };
  for (const LaterPause& p : pauses) {
    SCOPED_TRACE(p.note);
    WriteStandardTraders();
    NextCase();
    pc::ClearExitProcsForTests();
    dir_.WriteFile("MAIL/MAIL1.DAT", kMoneyMail);
    InstallMailCheck();
    Type(p.keys);
    if (!p.shown.empty()) screen_.HaltWhenShown(p.shown);
    EXPECT_EQ(ShowScreen(), 0);
    EXPECT_NE(Shown().find("Incoming transmission from Ann"), std::string::npos);
    EXPECT_EQ(TraderOnDisk(1).BankBucks(), written()[0].BankBucks() + 5000);
    EXPECT_EQ(TraderOnDisk(1).CartelNumber(), 0);
    EXPECT_FALSE(dir_.ReadFile("MAIL/MAT1.DAT").has_value());
  }
}

TEST_F(MissingGameTest, MoneyOfMailCutShortAtItsOwnPauseIsCarriedOutOnceByTheNextReading) {
  WriteStandardTraders();
  const int32_t bank = written()[0].BankBucks();
  dir_.WriteFile("MAIL/MAIL1.DAT", "  `9first\r\n@MONEY 5000\r\n@KEY\r\n  `9last\r\n");
  InstallMailCheck();
  Type(" ");
  screen_.HaltWhenShown("first\r\n  [MORE]");
  EXPECT_EQ(ShowScreen(), 0);
  // Not taken out of the mail yet: the taken file keeps it for the next reading.
  EXPECT_EQ(TraderOnDisk(1).BankBucks(), bank);
  EXPECT_TRUE(dir_.ReadFile("MAIL/MAT1.DAT").has_value());

  // The next session.
  NextCase();
  pc::ClearExitProcsForTests();
  LoadTrader(1);
  Type(" ");
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_NE(Shown().find("last"), std::string::npos);
  EXPECT_EQ(TraderOnDisk(1).BankBucks(), bank + 5000);
  EXPECT_FALSE(dir_.ReadFile("MAIL/MAT1.DAT").has_value());
  EXPECT_FALSE(CheckIncomingMail());
  EXPECT_EQ(TraderOnDisk(1).BankBucks(), bank + 5000);
}

TEST_F(MissingGameTest, LoaderMessagesGoThroughTheDoorOutput) {
  WriteStandardTraders();
  RouteLoaderMessages();
  DoorOutput().LinesSincePause = 1;
  // A local-only line is echoed as it stands and counts for no pause.
  ShowLocalLine("TRADER.DAT not found!");
  EXPECT_EQ(RowText(1), "TRADER.DAT not found!");
  EXPECT_EQ(DoorOutput().LinesSincePause, 1);
  // A line for the caller too goes through PrintLn: its colour codes work and it is counted.
  ShowCallerLine("`9MERIDUN.DAT not found!");
  EXPECT_EQ(RowText(2), "MERIDUN.DAT not found!");
  EXPECT_EQ(ForeAt(1, 2), 9);
  EXPECT_EQ(DoorOutput().LinesSincePause, 2);
}

}  // namespace
}  // namespace dl
