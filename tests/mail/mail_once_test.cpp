// Mail carried out exactly once whatever fails: a taken file that cannot be deleted, a reading
// cut short at each step, TRADER.DAT held past the retry limit, a full disk; and appends that
// never write over another node's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/error_log.h"
#include "gamedata/file_helpers.h"
#include "gamedata/trader_file.h"
#include "mail/compose_mail.h"
#include "mail/incoming_mail.h"
#include "mail/mail_commit.h"
#include "platform/dos.h"
#include "tests/mail/mail_fixture.h"
#include "tests/support/failing_reads_dos.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/other_node.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

using MailOnceTest = MailTest;

const std::string kMoneyMail =
    MailText({"@MONEY 500", "@NOCARTEL", "@MESSAGE Ann", "  `9hello", "@DONE"});

TraderRecord PlayerOnDisk(const pc::TempGameDir& dir) {
  TraderRecord record;
  const std::string file = dir.ReadFile("TRADER.DAT").value_or("");
  std::copy_n(file.begin(), std::min(file.size(), record.bytes.size()), record.bytes.begin());
  return record;
}

// The player's bank and cartel on disk, as a session that starts now loads them.
void PutPlayer(pc::TempGameDir& dir, int32_t bank, int16_t cartel) {
  std::string file = dir.ReadFile("TRADER.DAT").value_or("");
  TraderRecord record = PlayerOnDisk(dir);
  record.SetBankBucks(bank);
  record.SetCartelNumber(cartel);
  file.replace(
      0, record.bytes.size(),
      std::string(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size()));
  dir.WriteFile("TRADER.DAT", file);
  LoadTrader(1);
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// A read-only mail file with money: paid once over three sessions of two pauses each, the
// sysop told once, and new mail waits until the sysop has made the file deletable.
TEST_F(MailOnceTest, AMailFileThatCannotBeDeletedIsCarriedOutOnceAndToldOnce) {
  Put("MAIL/MAIL1.DAT", kMoneyMail);
  MakeReadOnly(dir_.PathOf("MAIL/MAIL1.DAT"));
  std::string shown;
  for (int session = 0; session < 3; ++session) {
    ForgetSysopReportsForTests();  // a new program
    LoadTrader(1);
    EXPECT_EQ(CheckIncomingMail(), session == 0) << session;
    EXPECT_FALSE(CheckIncomingMail()) << session;
    shown += TakeShown();
  }
  EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
  EXPECT_EQ(PlayerOnDisk(dir_).CartelNumber(), 0);
  EXPECT_EQ(Count(shown, "hello"), 1u);
  const std::string log = dir_.ReadFile("ERROR.LOG").value_or("");
  EXPECT_EQ(Count(log,
                  "MAIL\\MAT1.DAT has been read and its commands carried out, but it "
                  "cannot be deleted: File access denied (5)."),
            1u)
      << log;
  EXPECT_EQ(Count(shown, "cannot be deleted"), 1u);  // on the local screen, once
  EXPECT_TRUE(Exists("MAIL/MAT1.DAT"));

  // New mail cannot be taken over while the taken file is there.
  Put("MAIL/MAIL1.DAT", MailText({"@MONEY 7", "  `9newer"}));
  EXPECT_TRUE(CheckIncomingMail());
  EXPECT_TRUE(CheckIncomingMail());
  shown = TakeShown();
  EXPECT_EQ(Count(shown, "ERROR RENAMING MAIL FILE!  CONTACT SOMEBODY!"), 2u);
  EXPECT_EQ(Count(dir_.ReadFile("ERROR.LOG").value_or(""), "could not be taken over"), 1u);
  EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);

  // Once it can be deleted, it goes unread and the new mail follows.
  fs::permissions(dir_.PathOf("MAIL/MAT1.DAT"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(CheckIncomingMail());
  shown = TakeShown();
  EXPECT_EQ(Count(shown, "hello"), 0u);
  EXPECT_EQ(Count(shown, "newer"), 1u);
  EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5507);
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAT1.CMT"));
  EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));
}

// An archive that refuses the lines (read-only here): the money is paid once, the mail file is
// kept with the lines it owes, the sysop told once; once the archive takes them they are
// written once, in order, and the file goes. A record left owing from a later line pays only
// the rest.
TEST_F(MailOnceTest, LinesTheArchiveRefusedAreKeptUntilItHasThemOnce) {
  const std::string old_archive = MailText({"@MESSAGE Old", "@DONE"});
  const std::string message = MailText({"@MESSAGE Ann", "  `9hello", "@DONE"});
  Put("MAIL/MAB1.DAT", old_archive);
  Put("MAIL/MAIL1.DAT", kMoneyMail);
  MakeReadOnly(dir_.PathOf("MAIL/MAB1.DAT"));
  std::string shown;
  for (int session = 0; session < 2; ++session) {
    ForgetSysopReportsForTests();  // a new program
    LoadTrader(1);
    EXPECT_EQ(CheckIncomingMail(), session == 0) << session;
    EXPECT_FALSE(CheckIncomingMail()) << session;
    shown += TakeShown();
  }
  EXPECT_EQ(Count(shown, "hello"), 1u);
  EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
  EXPECT_EQ(PlayerOnDisk(dir_).CartelNumber(), 0);
  EXPECT_EQ(dir_.ReadFile("MAIL/MAB1.DAT"), old_archive);
  EXPECT_EQ(dir_.ReadFile("MAIL/MAT1.DAT"), kMoneyMail);
  EXPECT_NE(dir_.ReadFile("MAIL/MAT1.CMT").value_or("").find("ARCHIVE 2\r\n"), std::string::npos);
  const std::string told =
      "MAIL\\MAB1.DAT could not be written; MAIL\\MAT1.DAT is kept until its lines are there, "
      "and newer mail waits: File access denied (5)";
  EXPECT_EQ(Count(dir_.ReadFile("ERROR.LOG").value_or(""), told), 2u);  // once a session

  fs::permissions(dir_.PathOf("MAIL/MAB1.DAT"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(CheckIncomingMail());
  EXPECT_EQ(dir_.ReadFile("MAIL/MAB1.DAT"), old_archive + message);
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAT1.CMT"));
  EXPECT_FALSE(CheckIncomingMail());
  EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);

  // Left by a session that had written the archive up to "  `9hello" (line 3 of the file).
  Put("MAIL/MAB1.DAT", old_archive);
  Put("MAIL/MAT1.DAT", kMoneyMail);
  const TakenIdentity identity = IdentifyTaken("MAIL\\MAT1.DAT").value();
  Put("MAIL/MAT1.CMT", CommitLine(MailCommit{identity, {5000, 7}, {5500, 0}, false, false, 2}) +
                           "\r\nDONE\r\nARCHIVE 4\r\n");
  TakeShown();
  EXPECT_FALSE(CheckIncomingMail());
  EXPECT_EQ(TakeShown().find("hello"), std::string::npos);
  EXPECT_EQ(dir_.ReadFile("MAIL/MAB1.DAT"), old_archive + MailText({"@DONE"}));
  EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
  EXPECT_FALSE(Exists("MAIL/MAT1.CMT"));
  EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
}

// What a reading cut short leaves at each of its steps, and what the next session makes of it:
// the money once, the message at least once.
TEST_F(MailOnceTest, AReadingCutShortAtEachStepIsCarriedOutOnceByTheNext) {
  Put("MAIL/MAT1.DAT", kMoneyMail);
  const std::optional<TakenIdentity> identity = IdentifyTaken("MAIL\\MAT1.DAT");
  ASSERT_TRUE(identity);
  const std::string record =
      CommitLine(MailCommit{*identity, {5000, 7}, {5500, 0}, false, false, std::nullopt}) + "\r\n";
  fs::remove(dir_.PathOf("MAIL/MAT1.DAT"));
  struct Case {
    const char* step;
    bool mail;           // MAIL1.DAT holds the mail
    bool taken;          // MAT1.DAT holds it
    std::string commit;  // MAT1.CMT
    int32_t bank_on_disk;
    int16_t cartel_on_disk;
    bool shown;
    int32_t bank_after;
  };
  const Case cases[] = {
      {"before the take-over", true, false, "", 5000, 7, true, 5500},
      {"after the rename", false, true, "", 5000, 7, true, 5500},
      {"while the record was made", false, true, record.substr(0, 12), 5000, 7, true, 5500},
      {"after the record", false, true, record, 5000, 7, false, 5500},
      {"after the write of the trader", false, true, record, 5500, 0, false, 5500},
      {"after DONE", false, true, record + "DONE\r\n", 5500, 0, false, 5500},
      // The same bytes arriving again are another payment, not the one of the old record.
      {"between the two deletes, the same mail again", true, false, record + "DONE\r\n", 5500, 0,
       true, 6000},
      // Something else wrote the player meanwhile: taken as done, never paid twice.
      {"after the record, the bank changed since", false, true, record, 5200, 7, false, 5200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ForgetSysopReportsForTests();
    Put("ERROR.LOG", "");
    if (c.mail) Put("MAIL/MAIL1.DAT", kMoneyMail);
    if (c.taken) Put("MAIL/MAT1.DAT", kMoneyMail);
    if (!c.commit.empty()) Put("MAIL/MAT1.CMT", c.commit);
    PutPlayer(dir_, c.bank_on_disk, c.cartel_on_disk);
    TakeShown();
    EXPECT_EQ(CheckIncomingMail(), c.shown);
    EXPECT_EQ(TakeShown().find("hello") != std::string::npos, c.shown);
    EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), c.bank_after);
    EXPECT_EQ(CurrentTrader().BankBucks(), c.bank_after);
    EXPECT_FALSE(Exists("MAIL/MAIL1.DAT"));
    EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
    EXPECT_FALSE(Exists("MAIL/MAT1.CMT"));
    const bool doubt = c.bank_on_disk != 5000 && c.bank_on_disk != 5500;
    EXPECT_EQ(dir_.ReadFile("ERROR.LOG")->find("are taken as carried out") != std::string::npos,
              doubt);
    // The next check finds nothing left to do.
    EXPECT_FALSE(CheckIncomingMail());
    EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), c.bank_after);
  }
}

// TRADER.DAT held by another node past the retry limit, or a disk too full for the commit
// record: the commands wait with the taken file, the sysop is told once, and they are carried
// out once when the way is clear.
TEST_F(MailOnceTest, CommandsThatCannotBeCommittedWaitAndAreCarriedOutOnceLater) {
  struct Case {
    const char* what;
    bool hold_trader_file;
    bool full_disk;
  };
  const Case cases[] = {{"TRADER.DAT held", true, false}, {"full disk", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ForgetSysopReportsForTests();
    Put("ERROR.LOG", "");
    PutPlayer(dir_, 5000, 7);
    Put("MAIL/MAIL1.DAT", kMoneyMail);
    {
      pc::OtherNode other;
      if (c.hold_trader_file) {
        ASSERT_EQ(other.Open("TRADER.DAT", pc::open_mode::kReadWrite | pc::open_mode::kDenyAll),
                  pc::dos_error::kOk);
      }
      std::optional<testing_support::FileSizeLimit> full;
      if (c.full_disk) full.emplace(8);
      EXPECT_TRUE(CheckIncomingMail());
      EXPECT_TRUE(CheckIncomingMail());  // the next pause: still waiting
      EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5000);
      EXPECT_EQ(CurrentTrader().BankBucks(), 5000);
      EXPECT_TRUE(Exists("MAIL/MAT1.DAT"));
    }
    if (c.hold_trader_file) {
      EXPECT_EQ(Count(dir_.ReadFile("ERROR.LOG").value_or(""), "wait: TRADER.DAT"), 1u);
    }
    EXPECT_TRUE(CheckIncomingMail());
    EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
    EXPECT_EQ(PlayerOnDisk(dir_).CartelNumber(), 0);
    EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
    EXPECT_FALSE(Exists("MAIL/MAT1.CMT"));
    EXPECT_FALSE(CheckIncomingMail());
    EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
  }
}

// A taken file whose reads fail from any one of them on (a disk going bad): nothing of it is
// carried out, it stays, the sysop is told; once it can be read it is carried out once.
TEST_F(MailOnceTest, AMailFileThatCannotBeReadToItsEndWaitsAndIsCarriedOutOnceLater) {
  // Longer than one block of the text reader, the commands last.
  const std::string mail = MailText({"@MESSAGE Ann", "  `9" + std::string(150, 'x'), "  `9hello",
                                     "@DONE", "@MONEY 500", "@NOCARTEL"});
  const auto fresh = [&] {
    ForgetSysopReportsForTests();
    Put("ERROR.LOG", "");
    PutPlayer(dir_, 5000, 7);
    fs::remove(dir_.PathOf("MAIL/MAT1.DAT"));
    Put("MAIL/MAIL1.DAT", mail);
  };
  const auto check_with_reads = [&](int good_reads) {
    testing_support::FailingReadsDos failing(dir_.dos(), "MAIL\\MAT1.DAT", good_reads);
    pc::Machine machine = pc::TheMachine();
    machine.dos = &failing;
    pc::MachineScope scope(machine);
    // what it shows is checked by the caller
    (void)CheckIncomingMail();
    return failing.reads();
  };
  fresh();
  const int reads = check_with_reads(1000);
  ASSERT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
  ASSERT_GT(reads, 4);  // the file is read whole three times: to know it, to show it, to pay it
  for (int good = 0; good < reads; ++good) {
    SCOPED_TRACE("reads before the failure: " + std::to_string(good));
    fresh();
    check_with_reads(good);
    EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5000);
    EXPECT_EQ(CurrentTrader().BankBucks(), 5000);
    EXPECT_EQ(PlayerOnDisk(dir_).CartelNumber(), 7);
    EXPECT_TRUE(Exists("MAIL/MAT1.DAT"));
    EXPECT_FALSE(Exists("MAIL/MAT1.CMT"));
    EXPECT_NE(dir_.ReadFile("ERROR.LOG")->find("could not be read"), std::string::npos);
    TakeShown();
    EXPECT_TRUE(CheckIncomingMail());
    EXPECT_NE(TakeShown().find("hello"), std::string::npos);
    EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
    EXPECT_EQ(PlayerOnDisk(dir_).CartelNumber(), 0);
    EXPECT_FALSE(Exists("MAIL/MAT1.DAT"));
    EXPECT_FALSE(CheckIncomingMail());
    EXPECT_EQ(PlayerOnDisk(dir_).BankBucks(), 5500);
  }
}

TEST_F(MailOnceTest, ACommitRecordSpeaksOnlyWhenWholeAndOfItsOwnFile) {
  Put("MAIL/MAT1.DAT", kMoneyMail);
  const TakenIdentity identity = IdentifyTaken("MAIL\\MAT1.DAT").value();
  const TakenIdentity other{identity.size, identity.sum + 1};
  const MailCommit commit{identity, {5000, 7}, {5500, 0}, false, false, std::nullopt};
  const std::string line = CommitLine(commit) + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    TakenIdentity taken;
    bool found;
    bool done;
    bool told;
  };
  const Case cases[] = {
      {"whole", line, identity, true, false, false},
      {"done", line + "DONE\r\n", identity, true, true, false},
      {"done and told", line + "DONE\r\nTOLD\r\n", identity, true, true, true},
      {"a torn mark", line + "DON", identity, true, false, false},
      {"of another file", line, other, false, false, false},
      {"torn", line.substr(0, line.size() - 4), identity, false, false, false},
      {"a changed figure", "5" + line, identity, false, false, false},
      {"empty", "", identity, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put("MAIL/MAT1.CMT", c.bytes);
    std::optional<MailCommit> read;
    ASSERT_EQ(ReadMailCommit("MAIL\\MAT1.CMT", c.taken, read), pc::dos_error::kOk);
    ASSERT_EQ(read.has_value(), c.found);
    if (!read) continue;
    EXPECT_EQ(read->before, commit.before);
    EXPECT_EQ(read->after, commit.after);
    EXPECT_EQ(read->done, c.done);
    EXPECT_EQ(read->told, c.told);
  }
  // Written whole, marks included, it reads back as it was.
  ASSERT_EQ(WriteMailCommit("MAIL\\MAT1.CMT",
                            MailCommit{identity, {-3, 1}, {9, 0}, true, true, std::nullopt}),
            pc::dos_error::kOk);
  std::optional<MailCommit> back;
  ASSERT_EQ(ReadMailCommit("MAIL\\MAT1.CMT", identity, back), pc::dos_error::kOk);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->before, (CommittedValues{-3, 1}));
  EXPECT_TRUE(back->done && back->told);
}

// Another node keeps its turn to append past the wait: nothing is written at the same end,
// the file stays as the other left it, and the delivery says so.
TEST_F(MailOnceTest, AnAppendThatDoesNotGetItsTurnLeavesTheFileAsItWas) {
  dir_.dos().set_write_guard_wait_ms(20);
  Put("MAIL/MAIL2.DAT", "@KEY\r\n");
  Put("ERROR.LOG", "earlier\r\n");
  pc::OtherNode other;
  ASSERT_EQ(other.Open("MAIL\\MAIL2.DAT", pc::open_mode::kReadWrite), pc::dos_error::kOk);
  ASSERT_EQ(other.Open("ERROR.LOG", pc::open_mode::kReadWrite), pc::dos_error::kOk);
  Put("MAIL/TEM1.TMP", MailText({"@MESSAGE Captain Vex", "  `9hi", "@DONE", "@REPLY 1"}));
  EXPECT_FALSE(DeliverMail(2, "MAIL\\TEM1.TMP"));
  EXPECT_EQ(dir_.ReadFile("MAIL/MAIL2.DAT"), "@KEY\r\n");
  EXPECT_EQ(AppendLine("a line", "ERROR.LOG"), pc::dos_error::kAccessDenied);
  EXPECT_EQ(dir_.ReadFile("ERROR.LOG"), "earlier\r\n");

  Type("yes\r\r");
  ComposeMail("MAIL\\TEM1.TMP", 2);
  EXPECT_NE(TakeShown().find("Mail could not be delivered."), std::string::npos);
  EXPECT_EQ(dir_.ReadFile("MAIL/MAIL2.DAT"), "@KEY\r\n");

  other.CloseAll();
  EXPECT_TRUE(DeliverMail(2, "MAIL\\TEM1.TMP"));
  EXPECT_EQ(Lines("MAIL/MAIL2.DAT"), (std::vector<std::string>{"@KEY", "@MESSAGE Captain Vex",
                                                               "  `9yes", "@DONE", "@REPLY 1"}));
  EXPECT_EQ(AppendLine("a line", "ERROR.LOG"), pc::dos_error::kOk);
  EXPECT_EQ(dir_.ReadFile("ERROR.LOG"), "earlier\r\na line\r\n");
}

}  // namespace
}  // namespace dl
