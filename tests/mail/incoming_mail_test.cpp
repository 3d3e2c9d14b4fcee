// Reading the player's mail file: the hand-over by renaming, what is shown, archived and
// quoted, the commands, the reply, and mail that arrives while mail is read.
#include "mail/incoming_mail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "door/key_input.h"
#include "door/more_prompt.h"
#include "gamedata/game_files.h"
#include "gamedata/trader_file.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "tests/mail/mail_fixture.h"

namespace dl {
namespace {

using IncomingMailTest = MailTest;

const std::string kRule = " " + std::string(78, '\xC4');

// The player's record as TRADER.DAT holds it now.
TraderRecord PlayerOnDisk(const pc::TempGameDir& dir) {
  TraderRecord record;
  const std::string file = dir.ReadFile("TRADER.DAT").value_or("");
  std::copy_n(file.begin(), std::min(file.size(), record.bytes.size()), record.bytes.begin());
  return record;
}

// Checks that the parts appear in the text in this order.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    const size_t found = text.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << part << "\n" << text;
    at = found + part.size();
  }
}

TEST_F(IncomingMailTest, NoMailFileAnswersFalseAndThePromptDoesNotPauseTwice) {
  EXPECT_FALSE(CheckIncomingMail());
  EXPECT_EQ(TakeShown(), "");
  InstallMailCheck();
  Type("ab");
  MorePromptWithMail();
  EXPECT_EQ(GetKey(), 'b');  // the second key was left for whatever reads next
  EXPECT_FALSE(Exists("MAIL/MAB1.DAT"));
}

TEST_F(IncomingMailTest, AnEmptyMailFileShowsAndArchivesOneEmptyLine) {
  Put("MAIL/MAIL1.DAT", "");
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_EQ(TakeShown(), "\r\n\r\n");
  EXPECT_EQ(dir_.ReadFile("MAIL/MAB1.DAT"), "\r\n");
  EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
}

TEST_F(IncomingMailTest, OneMessageIsShownArchivedQuotedAndAnswered) {
  const std::vector<std::string> mail = {"@MESSAGE Ann Other", "  `9Hello there", "  `9Second line",
                                         "@DONE", "@REPLY 2"};
  Put("MAIL/MAIL1.DAT", MailText(mail));
  Put("MAIL/MAB1.DAT", "older\r\n");
  Type("yThanks\r\r");
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_TRUE(AllTyped());
  ExpectInOrder(TakeShown(), {"\r\n  \"Incoming transmission from Ann Other,\" informs Zed.\r\n",
                              "\r\n" + kRule, "Hello there\r\n", "Second line\r\n", kRule,
                              "\r\n\r\n", "  Reply to Ann? [Y] : ", "COMPOSING YOUR MASTERPIECE",
                              "Hello there", "Second line", " >Thanks", "Mail sent to Ann."});
  std::vector<std::string> archive = {"older"};
  archive.insert(archive.end(), mail.begin(), mail.end());
  EXPECT_EQ(Lines("MAIL/MAB1.DAT"), archive);
  // The quote file was there while the reply was written, and is gone after it.
  EXPECT_EQ(Lines("MAIL/MAIL2.DAT"),
            (std::vector<std::string>{"@MESSAGE Captain Vex", " `!>`3Hello there",
                                      " `!>`3Second line", "", "  `9Thanks", "@DONE", "@REPLY 1"}));
  EXPECT_FALSE(Exists("MAIL/TEMP1.QWT"));
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));
  EXPECT_TRUE(Exists("MAIL/TEM1.TMP"));
}

TEST_F(IncomingMailTest, MoneyAndCartelCommands) {
  struct Case {
    const char* line;
    int32_t bank_before;
    int32_t limit;
    int32_t bank_after;
    int16_t cartel_after;
    bool archived;
  };
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  const Case cases[] = {
      {"@money 100", 5000, kBankLimit, 5100, 7, true},  // any case obeys, lower case archived
      {"@MONEY 100", 5000, kBankLimit, 5100, 7, false},
      {"@MONEY -500", 5000, kBankLimit, 4500, 7, false},
      {"@MONEY 50", 999950, kBankLimit, kBankLimit, 7, false},  // up to the limit exactly
      {"@MONEY 51", 999950, kBankLimit, 999950, 7, false},      // not cut down: refused
      {"@MONEY $10", 0, kBankLimit, 16, 7, false},
      {"@MONEY 1", kMax, kMax, kMax, 7, false},  // would pass the limit by wrapping round
      {"@MONEY -1", kMin, kBankLimit, kMin, 7, false},
      {"@MONEY x", 5000, kBankLimit, 5000, 7, false},
      {"@NOCARTEL", 5000, kBankLimit, 5000, 0, false},
      {"@NoCartel now", 5000, kBankLimit, 5000, 0, true},
      // A blank first makes a text line, but its first word still keeps it out of the archive.
      {" @MONEY 100", 5000, kBankLimit, 5000, 7, false},
      {"@MONEYS 100", 5000, kBankLimit, 5000, 7, true},  // an unknown command
  };
  for (const Case& c : cases) {
    CurrentTrader().SetBankBucks(c.bank_before);
    CurrentTrader().SetCartelNumber(7);
    GameSettings().SetBankLimit(c.limit);
    Put("MAIL/MAIL1.DAT", MailText({c.line}));
    Put("MAIL/MAB1.DAT", "");
    EXPECT_TRUE(CheckIncomingMail()) << c.line;
    EXPECT_EQ(CurrentTrader().BankBucks(), c.bank_after) << c.line;
    EXPECT_EQ(CurrentTrader().CartelNumber(), c.cartel_after) << c.line;
    // What the mail changed is in TRADER.DAT as soon as the mail has been read.
    if (c.bank_after != c.bank_before || c.cartel_after != 7) {
      EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), c.bank_after) << c.line;
      EXPECT_EQ(PlayerOnDisk(dir_).CartelNumber(), c.cartel_after) << c.line;
    }
    EXPECT_EQ(Lines("MAIL/MAB1.DAT"),
              c.archived ? std::vector<std::string>{c.line} : std::vector<std::string>{})
        << c.line;
  }
}

// The missing-GAME.DAT screen reads mail before any settings exist: money in capitals is not
// archived, so refusing it against a limit of nothing would lose it.
TEST_F(IncomingMailTest, MoneyWithoutGameSettingsIsKept) {
  GameSettings() = GameRecord{};
  SetGameSettingsLoaded(false);
  CurrentTrader().SetBankBucks(5000);
  Put("MAIL/MAIL1.DAT", MailText({"@MONEY 2000000"}));
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_EQ(CurrentTrader().BankBucks(), 2005000);
  CurrentTrader().SetBankBucks(std::numeric_limits<int32_t>::max());
  Put("MAIL/MAIL1.DAT", MailText({"@MONEY 1"}));
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_EQ(CurrentTrader().BankBucks(), std::numeric_limits<int32_t>::max());
}

TEST_F(IncomingMailTest, OnlyBodyLinesWithoutACodeInSecondPlaceAreQuoted) {
  Put("MAIL/MAIL1.DAT",
      MailText({"Before any message", "@message Ann", "x`4 shown only", "  `9kept", "ab", " @KEY",
                "@done", "after the message", "@REPLY 2"}));
  Type("yok\r\r");
  EXPECT_TRUE(CheckIncomingMail());
  ExpectInOrder(TakeShown(),
                {"Before any message", "Incoming transmission from Ann", "x shown only", "kept",
                 "ab", " @KEY", "after the message", "Reply to Ann?"});
  EXPECT_EQ(Lines("MAIL/MAIL2.DAT"),
            (std::vector<std::string>{"@MESSAGE Captain Vex", " `!>`3kept", " `!>`3", " `!>`3Y", "",
                                      "  `9ok", "@DONE", "@REPLY 1"}));
}

TEST_F(IncomingMailTest, KeyCommandPausesForAKey) {
  Put("MAIL/MAIL1.DAT", MailText({"one", "@KEY", "two"}));
  Type("zq");
  EXPECT_TRUE(CheckIncomingMail());
  ExpectInOrder(TakeShown(), {"one\r\n", "[MORE]", "two\r\n"});
  EXPECT_EQ(GetKey(), 'q');
}

TEST_F(IncomingMailTest, ReplyToTheDeadOrToNobodyIsNotOffered) {
  struct Case {
    const char* reply;
    bool refusal;
  };
  const Case cases[] = {
      {"@REPLY 3", true},  // Arkon is dead
      {"@REPLY 4", false},     {"@REPLY 0", false}, {"@REPLY -2", false},
      {"@REPLY 70000", false}, {"@REPLY", false},
  };
  for (const Case& c : cases) {
    Put("MAIL/MAIL1.DAT", MailText({"@MESSAGE Ann", "  `9hi", "@DONE", c.reply}));
    Type("n");
    EXPECT_TRUE(CheckIncomingMail()) << c.reply;
    const std::string shown = TakeShown();
    EXPECT_EQ(shown.find("You decide answering someone who is dead would be useless.") !=
                  std::string::npos,
              c.refusal)
        << c.reply;
    EXPECT_EQ(shown.find("Reply to"), std::string::npos) << c.reply;
    EXPECT_EQ(GetKey(), 'n') << c.reply;  // no question took the key
    EXPECT_FALSE(Exists("MAIL/TEMP1.QWT")) << c.reply;
  }
}

TEST_F(IncomingMailTest, ReplyTakesTheNameFromTheIndexOnceItIsBuilt) {
  TraderCount() = 2;
  TraderIndex()[1] = TraderIndexEntry{TraderName("Ann of the index"), 0};
  Put("MAIL/MAIL1.DAT", MailText({"@MESSAGE Ann", "@DONE", "@REPLY 2"}));
  Type("\r\r");  // Enter answers yes; an empty first line aborts the reply
  EXPECT_TRUE(CheckIncomingMail());
  ExpectInOrder(TakeShown(), {"Reply to Ann of the index? [Y] : ", "Mail aborted."});
  EXPECT_FALSE(Exists("MAIL/MAIL2.DAT"));
  EXPECT_FALSE(Exists("MAIL/TEM1.TMP"));
}

TEST_F(IncomingMailTest, DecliningDropsTheQuote) {
  Put("MAIL/MAIL1.DAT", MailText({"@MESSAGE Ann", "  `9first", "@DONE", "@REPLY 2", "@MESSAGE Ann",
                                  "@DONE", "@REPLY 2"}));
  Type("ny\r");
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_TRUE(AllTyped());
  // The second reply would have carried the first message's quote had it stayed.
  EXPECT_EQ(TakeShown().find(" >first"), std::string::npos);
  EXPECT_FALSE(Exists("MAIL/MAIL2.DAT"));
}

TEST_F(IncomingMailTest, ReplyingTwiceAppendsTwoWholeMessages) {
  Put("MAIL/MAIL1.DAT", MailText({"@MESSAGE Ann", "  `9one", "@DONE", "@REPLY 2", "@MESSAGE Ann",
                                  "  `9two", "@DONE", "@REPLY 2"}));
  Put("MAIL/MAIL2.DAT", "@KEY\r\n");
  Type("yA\r\ryB\r\r");
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_EQ(Lines("MAIL/MAIL2.DAT"),
            (std::vector<std::string>{"@KEY", "@MESSAGE Captain Vex", " `!>`3one", "", "  `9A",
                                      "@DONE", "@REPLY 1", "@MESSAGE Captain Vex", " `!>`3two", "",
                                      "  `9B", "@DONE", "@REPLY 1"}));
}

TEST_F(IncomingMailTest, MailThatArrivesWhileMailIsReadIsReadToo) {
  // A reply to oneself lands in the mail file that is being read.
  Put("MAIL/MAIL1.DAT", MailText({"@MESSAGE Ann", "@DONE", "@REPLY 1"}));
  Type("yto me\r\rn");
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_TRUE(AllTyped());
  ExpectInOrder(TakeShown(), {"Incoming transmission from Ann", "Reply to Captain Vex?",
                              "Mail sent to Captain Vex.", "Incoming transmission from Captain Vex",
                              "to me", "Reply to Captain Vex?"});
  EXPECT_EQ(Lines("MAIL/MAB1.DAT"),
            (std::vector<std::string>{"@MESSAGE Ann", "@DONE", "@REPLY 1", "@MESSAGE Captain Vex",
                                      "  `9to me", "@DONE", "@REPLY 1"}));
  EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));
}

TEST_F(IncomingMailTest, ATakenFileLeftByACutShortReadingIsReadFirst) {
  Put("MAIL/MAT1.DAT", MailText({"@MONEY 100", "@MESSAGE Ann", "  `9older", "@DONE"}));
  Put("MAIL/MAIL1.DAT", MailText({"@MESSAGE Ann", "  `9newer", "@DONE"}));
  EXPECT_TRUE(CheckIncomingMail());
  ExpectInOrder(TakeShown(), {"older", "newer"});
  EXPECT_EQ(Lines("MAIL/MAB1.DAT"),
            (std::vector<std::string>{"@MESSAGE Ann", "  `9older", "@DONE", "@MESSAGE Ann",
                                      "  `9newer", "@DONE"}));
  EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5100);
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));

  // Left on its own, with no new mail, it is read too.
  Put("MAIL/MAT1.DAT", MailText({"  `9alone"}));
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_NE(TakeShown().find("\r\n  alone\r\n"), std::string::npos);
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
  EXPECT_FALSE(CheckIncomingMail());
}

TEST_F(IncomingMailTest, AMailFileHeldOpenElsewhereIsNotTakenOver) {
  Put("MAIL/MAIL1.DAT", MailText({"@MONEY 100"}));
  pc::DosHandle held = pc::kNoHandle;
  ASSERT_EQ(
      pc::dos().Open("MAIL\\MAIL1.DAT", pc::open_mode::kRead | pc::open_mode::kDenyNone, held),
      pc::dos_error::kOk);
  EXPECT_TRUE(CheckIncomingMail());
  // the holder only read
  (void)pc::dos().Close(held);
  EXPECT_NE(TakeShown().find("  ERROR RENAMING MAIL FILE!  CONTACT SOMEBODY!\r\n"),
            std::string::npos);
  EXPECT_EQ(CurrentTrader().BankBucks(), 5000);
  EXPECT_EQ(Lines("MAIL/MAIL1.DAT"), std::vector<std::string>{"@MONEY 100"});
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
}

}  // namespace
}  // namespace dl
