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
#include "gamedata/file_helpers.h"
#include "gamedata/game_files.h"
#include "gamedata/share_mode.h"
#include "gamedata/shared_text.h"
#include "gamedata/sharing_retry.h"
#include "gamedata/trader_file.h"
#include "mail/compose_mail.h"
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
  // What the money and cartel commands read so far will make of the record. It reaches the
  // record and TRADER.DAT together, once the lines are read and before the file goes: a read
  // cut short leaves the file, and its commands, for the next reading to carry out once.
  std::optional<int32_t> bank;
  bool leaves_cartel = false;
};

void ShowTextLine(const MailReading& reading, const std::string& line) {
  PrintLn(line);
  const bool code_second = line.size() >= 2 && line[1] == '`';
  if (!reading.in_message || code_second) return;
  const std::string_view body =
      line.size() > kBodyPrefixLength ? std::string_view(line).substr(kBodyPrefixLength) : "";
  AppendLine(CutText(std::string(kQuotePrefix) + std::string(body)), QuoteFileName(reading.player));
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

void AddMoney(MailReading& reading, int32_t amount) {
  // Worked out wide, so that neither the limit test nor the new balance can overflow.
  const int64_t balance = int64_t{reading.bank.value_or(CurrentTrader().BankBucks())} + amount;
  // Without GAME.DAT (its missing-file screen reads mail) there is no limit to hold the money
  // back, and a refused amount in capitals would be lost with the mail file.
  const int64_t limit =
      GameSettingsLoaded() ? GameSettings().BankLimit() : std::numeric_limits<int32_t>::max();
  if (balance > limit) return;
  if (balance < std::numeric_limits<int32_t>::min()) return;
  reading.bank = static_cast<int32_t>(balance);
}

// The commands read so far go to the record and to TRADER.DAT at once, before anything else
// can end the program.
void Commit(MailReading& reading) {
  if (!reading.bank && !reading.leaves_cartel) return;
  if (reading.bank) CurrentTrader().SetBankBucks(*reading.bank);
  if (reading.leaves_cartel) CurrentTrader().SetCartelNumber(0);
  reading.bank.reset();
  reading.leaves_cartel = false;
  SaveTrader(reading.player);
}

void HandleLine(MailReading& reading, const std::string& line) {
  const std::string first = WordAt(line, 1);
  // The archive keeps every line but the money and cartel commands, and only when they are
  // written in capitals.
  if (first != "@MONEY" && first != "@NOCARTEL") {
    AppendLine(line, ArchiveFileName(reading.player));
  }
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
  } else if (command == "@MONEY") {
    AddMoney(reading, SignedValue(WordAt(line, 2)));
  } else if (command == "@NOCARTEL") {
    reading.leaves_cartel = true;
  }
}

// Reads the taken mail file from its line `from` (counted from 0) on; answers the number of
// lines read in all. A line is read before the end is tested: an empty file gives one empty
// line.
size_t ReadTakenFile(MailReading& reading, const std::string& taken_name, size_t from) {
  SharedTextFile file;
  AssignShared(file, taken_name);
  if (SharingRetry([&] { return Reset(file); }) != pc::dos_error::kOk) return from;
  // Closed however the reading ends, so that the next reading can take the file over.
  const struct Closer {
    SharedTextFile& file;
    ~Closer() { Close(file); }
  } closer{file};
  std::string line;
  size_t read = 0;
  while (read < from && !Eof(file) && ReadLn(file, line) == pc::dos_error::kOk) ++read;
  if (read == from && (from == 0 || !Eof(file))) {
    do {
      line.clear();
      if (ReadLn(file, line) != pc::dos_error::kOk) break;
      HandleLine(reading, line);
      ++read;
    } while (!Eof(file));
  }
  // An empty file counts its one empty line as read, so that a later pass does not show it again.
  return std::max(read, from);
}

// Reads a taken mail file through, carries out its commands and deletes it. A node that
// opened the mail file just as it was taken over still holds it and may have added to it after
// the last line read: its lines are read before the file goes.
void ReadTaken(int16_t player, const std::string& taken_name) {
  MailReading reading{player, false, std::nullopt, false};
  PrintLn("");
  size_t lines = ReadTakenFile(reading, taken_name, 0);
  Commit(reading);
  const uint64_t start = RetryClockMs();
  while (pc::dos().Delete(taken_name) == pc::dos_error::kAccessDenied &&
         !RetryTimedOut(start, kSharingLimitSeconds)) {
    WaitMilliseconds(kSharingWaitMs);
    lines = ReadTakenFile(reading, taken_name, lines);
    Commit(reading);
  }
  DeleteIfExists(QuoteFileName(player));
}

// By its directory entry, which an appender that still holds the file does not hide.
bool Exists(const std::string& name) {
  uint8_t attributes = 0;
  return pc::dos().GetAttributes(name, attributes) == pc::dos_error::kOk;
}

// Takes the mail file over by renaming it and reads it through. False when it could not be
// taken over.
bool ReadMailFile(int16_t player) {
  const std::string taken_name = TakenFileName(player);
  // Appenders on other nodes open the mail file by name: after the rename they start a new
  // one and never touch the file being read. While one of them is appending, the file cannot
  // be renamed; that lasts only a moment. A taken file still there (one that could not be
  // deleted) is not written over: the rename fails and the mail stays where it is.
  const std::string mail_name = MailFileName(player);
  const uint16_t renamed = SharingRetry([&] { return pc::dos().Rename(mail_name, taken_name); });
  if (renamed != pc::dos_error::kOk || !Exists(taken_name)) {
    PrintLn(kRenameFailed);
    return false;
  }
  ReadTaken(player, taken_name);
  return true;
}

}  // namespace

bool CheckIncomingMail() {
  const int16_t player = PlayerNumber();
  const std::string taken_name = TakenFileName(player);
  const bool left_over = Exists(taken_name);
  if (!left_over && !FileExists(MailFileName(player))) return false;
  // A reading that was cut short (the node died or the caller hung up) left the mail it had
  // taken: it is read first, before the newer mail.
  if (left_over) ReadTaken(player, taken_name);
  // Mail that arrived while this was read is read at once as well.
  while (FileExists(MailFileName(player)) && ReadMailFile(player)) {
  }
  return true;
}

void InstallMailCheck() {
  SetIncomingMailCheck(&CheckIncomingMail);
}

}  // namespace dl
