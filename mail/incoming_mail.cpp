#include "mail/incoming_mail.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "door/host_session.h"
#include "door/line_input.h"
#include "door/more_prompt.h"
#include "door/output.h"
#include "gamedata/error_log.h"
#include "gamedata/file_helpers.h"
#include "gamedata/game_files.h"
#include "gamedata/share_mode.h"
#include "gamedata/shared_text.h"
#include "gamedata/sharing_retry.h"
#include "gamedata/trader_file.h"
#include "mail/compose_mail.h"
#include "mail/mail_commit.h"
#include "mail/mail_files.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "util/numbers.h"
#include "util/text.h"

namespace dl {

namespace {

constexpr std::string_view kRenameFailed = "  ERROR RENAMING MAIL FILE!  CONTACT SOMEBODY!";
constexpr std::string_view kQuotePrefix = " `!>`3";
// What a received body line starts with when a reply wrote it; the quote leaves it out.
constexpr size_t kBodyPrefixLength = 4;
constexpr char kRuleChar = '\xC4';  // the horizontal line of code page 437

std::string RuleLine() {
  return "`7 " + std::string(78, kRuleChar);
}

struct MailReading {
  int16_t player = 0;
  bool in_message = false;  // from "@MESSAGE" to "@DONE": body lines go to the quote file
  uint32_t line = 0;        // the line being handled, counted from 0
  // The first line the archive could not take: it and the lines after it are owed.
  std::optional<uint32_t> archive_from;
};

std::string CauseText(uint16_t code) {
  return DosErrorText(code) + " (" + NumberText(code) + ")";
}

// The archive keeps every line but the money and cartel commands, and only when they are
// written in capitals.
bool Archived(const std::string& line) {
  const std::string first = WordAt(line, 1);
  return first != "@MONEY" && first != "@NOCARTEL";
}

void ReportArchiveOwed(int16_t player, uint16_t cause) {
  ReportToSysopOnce(
      ArchiveFileName(player) + " could not be written; " + TakenFileName(player) +
      " is kept until its lines are there, and newer mail waits: " + CauseText(cause));
}

void ShowTextLine(const MailReading& reading, const std::string& line) {
  PrintLn(line);
  const bool code_second = line.size() >= 2 && line[1] == '`';
  if (!reading.in_message || code_second) return;
  const std::string_view body =
      line.size() > kBodyPrefixLength ? std::string_view(line).substr(kBodyPrefixLength) : "";
  // the quote file is a convenience: the message was shown either way
  (void)AppendLine(CutText(std::string(kQuotePrefix) + std::string(body)),
                   QuoteFileName(reading.player));
}

void Announce(MailReading& reading, const std::string& line) {
  PrintLn("  `!\"Incoming transmission from " + WordsFrom(line, 2) + "`!,\"`9 informs " +
          CurrentTrader().ScienceOfficer().str() + "`9.");
  PrintLn("");
  PrintLn(RuleLine());
  DeleteIfExists(QuoteFileName(reading.player));
  reading.in_message = true;
}

void OfferReply(const MailReading& reading, int32_t number) {
  // Before the trader index is built the number is looked up in TRADER.DAT; a number that
  // names no trader gets no reply.
  if (number < 1 || number > std::numeric_limits<int16_t>::max()) return;
  const int16_t n = static_cast<int16_t>(number);
  const std::optional<MailTrader> trader = FindMailTrader(n);
  if (!trader) return;
  if (trader->dead) {
    PrintLn("`\\  `9You decide answering someone who is dead would be useless.`\\");
    return;
  }
  Print("  `9Reply to `!" + trader->name.str() + "`9? [`!Y`9] `8: `%");
  if (GetChoice("YN") == 'N') {
    PrintLn("");
    DeleteIfExists(QuoteFileName(reading.player));
    return;
  }
  PrintLn("`\\");
  ComposeMail(ComposeFileName(reading.player), n);
  DeleteIfExists(QuoteFileName(reading.player));
  PrintLn("");
}

void AddMoney(TraderRecord& record, int32_t amount) {
  // Worked out wide, so that neither the limit test nor the new balance can overflow.
  const int64_t balance = int64_t{record.BankBucks()} + amount;
  // Without GAME.DAT (its missing-file screen reads mail) there is no limit to hold the money
  // back, and a refused amount in capitals would be lost with the mail file.
  const int64_t limit =
      GameSettingsLoaded() ? GameSettings().BankLimit() : std::numeric_limits<int32_t>::max();
  if (balance > limit) return;
  if (balance < std::numeric_limits<int32_t>::min()) return;
  record.SetBankBucks(static_cast<int32_t>(balance));
}

// Shows, archives and quotes a line and offers replies. The money and cartel commands are not
// carried out here: that is done for the whole file at once, after it has been shown. Once the
// archive has refused a line, the rest are owed in order, not written around the gap.
void HandleLine(MailReading& reading, const std::string& line) {
  const std::string first = WordAt(line, 1);
  if (!reading.archive_from && Archived(line)) {
    if (const uint16_t r = AppendLine(line, ArchiveFileName(reading.player));
        r != pc::dos_error::kOk) {
      reading.archive_from = reading.line;
      ReportArchiveOwed(reading.player, r);
    }
  }
  ++reading.line;
  if (line.empty() || line[0] != '@') {
    ShowTextLine(reading, line);
    return;
  }
  const std::string command = UpperCase(first);
  if (command == "@MESSAGE") {
    Announce(reading, line);
  } else if (command == "@KEY") {
    MorePrompt();
  } else if (command == "@REPLY") {
    OfferReply(reading, SignedValue(WordAt(line, 2)));
  } else if (command == "@DONE") {
    PrintLn(RuleLine());
    PrintLn("");
    reading.in_message = false;
  }
}

// Runs `each` over the lines of the taken file. A line is read before the end is tested: an
// empty file gives one empty line. False when the file could not be opened or read to its end;
// a line that a failed read cut short is not handed on.
template <typename EachLine>
bool ForEachLine(const std::string& taken_name, EachLine each) {
  SharedTextFile file;
  AssignShared(file, taken_name);
  if (SharingRetry([&] { return Reset(file); }) != pc::dos_error::kOk) return false;
  // Closed however the reading ends (a reply's hang-up included).
  const struct Closer {
    SharedTextFile& file;
    // the taken file was only read
    ~Closer() { (void)Close(file); }
  } closer{file};
  std::string line;
  do {
    line.clear();
    if (ReadLn(file, line) != pc::dos_error::kOk) return false;
    each(line);
  } while (!Eof(file));
  return ReadFailure(file) == pc::dos_error::kOk;
}

// What the money and cartel commands of the taken file make of the record.
std::optional<TraderRecord> CarryOut(const std::string& taken_name, TraderRecord record) {
  const bool read = ForEachLine(taken_name, [&](const std::string& line) {
    if (line.empty() || line[0] != '@') return;
    const std::string command = UpperCase(WordAt(line, 1));
    if (command == "@MONEY") AddMoney(record, SignedValue(WordAt(line, 2)));
    if (command == "@NOCARTEL") record.SetCartelNumber(0);
  });
  if (!read) return std::nullopt;
  return record;
}

CommittedValues ValuesOf(const TraderRecord& record) {
  return CommittedValues{record.BankBucks(), record.CartelNumber()};
}

void ReportUnread(const std::string& taken_name) {
  ReportToSysopOnce("The commands of " + taken_name + " wait: it could not be read.");
}

// Carries the commands of the taken file out into the record and TRADER.DAT. The commit
// record goes first, with TRADER.DAT already held so that nothing comes between; the write of
// the trader is the commit point; DONE marks it. Nothing when the commands must wait (the
// record or TRADER.DAT could not be written): the taken file stays for the next reading.
std::optional<MailCommit> Commit(int16_t player, const std::string& taken_name,
                                 const TakenIdentity& identity,
                                 std::optional<uint32_t> archive_from) {
  const std::string commit_name = CommitFileName(player);
  const std::optional<TraderRecord> after = CarryOut(taken_name, CurrentTrader());
  if (!after) {
    ReportUnread(taken_name);
    return std::nullopt;
  }
  MailCommit commit{identity,    ValuesOf(CurrentTrader()), ValuesOf(*after), false, false,
                    archive_from};
  if (commit.after == commit.before) {
    // Nothing reaches TRADER.DAT; the record only keeps the file from being read again if it
    // cannot be deleted, or while the archive lacks its lines. Without it the file is shown
    // again: nothing is lost.
    commit.done = true;
    (void)WriteMailCommit(commit_name, commit);
    return commit;
  }
  const uint16_t saved =
      SaveTraderAfter(player, *after, [&] { return WriteMailCommit(commit_name, commit); });
  if (saved != pc::dos_error::kOk) {
    ReportToSysopOnce(
        "The money and cartel commands of " + taken_name +
        " wait: TRADER.DAT or its commit record could not be written: " + CauseText(saved));
    return std::nullopt;
  }
  CurrentTrader().SetBankBucks(commit.after.bank);
  CurrentTrader().SetCartelNumber(commit.after.cartel);
  MarkMailCommit(commit_name, kCommitDone);
  commit.done = true;
  return commit;
}

// A record without DONE: TRADER.DAT says whether the write of the trader came before the
// reading was cut short. Values that are neither those before nor those after were changed
// since by something else; the commands are then taken as carried out, never twice.
std::optional<MailCommit> Settle(int16_t player, const std::string& taken_name, MailCommit commit) {
  TraderRecord on_disk;
  if (const uint16_t read = ReadTraderAside(player, on_disk); read != pc::dos_error::kOk) {
    ReportToSysopOnce("The money and cartel commands of " + taken_name +
                      " wait: TRADER.DAT could not be read: " + CauseText(read));
    return std::nullopt;
  }
  const CommittedValues now = ValuesOf(on_disk);
  if (now != commit.after && now == commit.before) {
    return Commit(player, taken_name, commit.taken, commit.archive_from);
  }
  if (now != commit.after) {
    const std::string bank = "bank " + NumberText(commit.before.bank) + " to " +
                             NumberText(commit.after.bank) + ", now " + NumberText(now.bank);
    ReportToSysop("The money and cartel commands of " + taken_name +
                  " are taken as carried out: TRADER.DAT has changed since they were begun (" +
                  bank + ").");
  }
  MarkMailCommit(CommitFileName(player), kCommitDone);
  commit.done = true;
  return commit;
}

// Writes the lines the archive still lacks, in order from the first one owed, and keeps in the
// record how far it came. True when the archive has every line of the taken file.
bool PayArchive(int16_t player, const std::string& taken_name, MailCommit& commit) {
  if (!commit.archive_from) return true;
  const uint32_t from = *commit.archive_from;
  uint32_t handed = 0;
  std::optional<uint32_t> refused;
  uint16_t cause = pc::dos_error::kOk;
  const bool read = ForEachLine(taken_name, [&](const std::string& line) {
    const uint32_t at = handed++;
    if (at < from || refused || !Archived(line)) return;
    cause = AppendLine(line, ArchiveFileName(player));
    if (cause != pc::dos_error::kOk) refused = at;
  });
  const std::string commit_name = CommitFileName(player);
  if (read && !refused) {
    // a mark that fails only has the lines archived again should the file stay
    (void)MarkMailCommit(commit_name, kCommitArchived);
    commit.archive_from.reset();
    return true;
  }
  const uint32_t owed = refused ? *refused : handed;
  if (owed > from) {
    // a mark that fails only has lines archived again
    (void)MarkMailCommit(commit_name, std::string(kCommitArchive) + NumberText(owed));
    commit.archive_from = owed;
  }
  if (refused) {
    ReportArchiveOwed(player, cause);
  } else {
    ReportUnread(taken_name);
  }
  return false;
}

// Deletes what a finished reading leaves. A taken file that cannot be deleted (read-only, or
// held) stays with its record, which keeps it from being read or carried out again; the sysop
// is told once.
void Finish(int16_t player, const std::string& taken_name, const MailCommit& commit) {
  const uint16_t deleted = ReadOnlyFile(taken_name)
                               ? pc::dos_error::kAccessDenied
                               : SharingRetry([&] { return pc::dos().Delete(taken_name); });
  if (deleted == pc::dos_error::kOk || deleted == pc::dos_error::kFileNotFound) {
    DeleteIfExists(CommitFileName(player));
    return;
  }
  if (commit.told) return;
  ReportToSysop(taken_name + " has been read and its commands carried out, but it cannot be " +
                "deleted: " + CauseText(deleted) +
                ". It is not read again; new mail waits until it is gone.");
  MarkMailCommit(CommitFileName(player), kCommitTold);
}

// Shows and archives the taken file, carries out its commands and deletes it. A file with a
// record of its own has been shown (the record is written after the showing) and is not shown
// again; one whose record says DONE is not carried out again. True when something was shown.
bool ReadTaken(int16_t player) {
  const std::string taken_name = TakenFileName(player);
  const std::optional<TakenIdentity> identity = IdentifyTaken(taken_name);
  if (!identity) {
    ReportToSysopOnce(taken_name + " could not be read; it waits.");
    return false;
  }
  std::optional<MailCommit> commit;
  if (const uint16_t r = ReadMailCommit(CommitFileName(player), *identity, commit);
      r != pc::dos_error::kOk) {
    // Without its record it is not known whether the commands were carried out.
    ReportToSysopOnce(CommitFileName(player) + " could not be read; " + taken_name +
                      " waits: " + CauseText(r));
    return false;
  }
  const bool show = !commit;
  if (show) {
    MailReading reading;
    reading.player = player;
    PrintLn("");
    const bool read =
        ForEachLine(taken_name, [&](const std::string& line) { HandleLine(reading, line); });
    DeleteIfExists(QuoteFileName(player));
    // What was not read was not shown: the file stays to be shown whole.
    if (!read) {
      ReportUnread(taken_name);
      return true;
    }
    commit = Commit(player, taken_name, *identity, reading.archive_from);
  } else if (!commit->done) {
    commit = Settle(player, taken_name, *commit);
  }
  // A file whose lines the archive lacks stays until it has them: once the mail file is gone
  // they would be nowhere.
  if (commit && PayArchive(player, taken_name, *commit)) Finish(player, taken_name, *commit);
  return show;
}

// By its directory entry, which an appender that still holds the file does not hide.
bool Exists(const std::string& name) {
  uint8_t attributes = 0;
  return pc::dos().GetAttributes(name, attributes) == pc::dos_error::kOk;
}

// Takes the mail file over by renaming it. False, with the renaming error shown, when it could
// not be taken over; the mail stays where it is.
bool TakeOver(int16_t player) {
  const std::string taken_name = TakenFileName(player);
  const std::string mail_name = MailFileName(player);
  const std::string commit_name = CommitFileName(player);
  // A record without its taken file is left from a reading that ended between the two
  // deletes. It must go first: it would speak for a new file of the same bytes.
  // a record left behind is found and cleared again next time
  if (!Exists(taken_name) && Exists(commit_name)) (void)pc::dos().Delete(commit_name);
  // Appenders on other nodes open the mail file by name: after the rename they start a new
  // one and never touch the file being read. While one of them is appending, the file cannot
  // be renamed; that lasts only a moment. A taken file still there (one that could not be
  // deleted) is not written over: the rename fails and the mail stays where it is.
  uint16_t renamed = pc::dos_error::kAccessDenied;
  if (!Exists(commit_name)) {
    renamed = SharingRetry([&] { return pc::dos().Rename(mail_name, taken_name); });
  }
  if (renamed == pc::dos_error::kOk && Exists(taken_name)) return true;
  PrintLn(kRenameFailed);
  ReportToSysopOnce(mail_name + " could not be taken over to " + taken_name + ": " +
                    (Exists(taken_name)    ? taken_name + " is still there."
                     : Exists(commit_name) ? commit_name + " cannot be deleted."
                                           : CauseText(renamed)));
  return false;
}

}  // namespace

bool CheckIncomingMail() {
  const int16_t player = PlayerNumber();
  const std::string taken_name = TakenFileName(player);
  bool shown = false;
  // A reading that was cut short (the node died or the caller hung up) left the mail it had
  // taken: it is finished first, before the newer mail.
  if (Exists(taken_name)) shown = ReadTaken(player);
  // Mail that arrived while this was read is read at once as well. A taken file that stays
  // (its commands wait, or it cannot be deleted) keeps the new mail waiting.
  while (FileExists(MailFileName(player))) {
    if (shown && Exists(taken_name)) break;  // told at the next pause
    if (!TakeOver(player)) return true;
    shown = ReadTaken(player) || shown;
  }
  return shown;
}

void InstallMailCheck() {
  SetIncomingMailCheck(&CheckIncomingMail);
}

}  // namespace dl
