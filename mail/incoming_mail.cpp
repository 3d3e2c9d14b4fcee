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

void AddMoney(int32_t amount) {
  // Worked out wide, so that neither the limit test nor the new balance can overflow.
  const int64_t balance = int64_t{CurrentTrader().BankBucks()} + amount;
  // Without GAME.DAT (its missing-file screen reads mail) there is no limit to hold the money
  // back, and a refused amount in capitals would be lost with the mail file.
  const int64_t limit =
      GameSettingsLoaded() ? GameSettings().BankLimit() : std::numeric_limits<int32_t>::max();
  if (balance > limit) return;
  if (balance < std::numeric_limits<int32_t>::min()) return;
  CurrentTrader().SetBankBucks(static_cast<int32_t>(balance));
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
    AddMoney(SignedValue(WordAt(line, 2)));
  } else if (command == "@NOCARTEL") {
    CurrentTrader().SetCartelNumber(0);
  }
}

// Reads the taken mail file from its line `from` (counted from 0) on; answers the number of
// lines read in all. A line is read before the end is tested: an empty file gives one empty
// line.
size_t ReadTakenFile(MailReading& reading, const std::string& taken_name, size_t from) {
  SharedTextFile file;
  AssignShared(file, taken_name);
  if (SharingRetry([&] { return Reset(file); }) != pc::dos_error::kOk) return from;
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
  Close(file);
  // An empty file counts its one empty line as read, so that a later pass does not show it again.
  return std::max(read, from);
}

// Takes the mail file over by renaming it and reads it through. False when it could not be
// taken over.
bool ReadMailFile(int16_t player) {
  const std::string mail_name = MailFileName(player);
  const std::string taken_name = TakenFileName(player);
  DeleteIfExists(taken_name);
  // Appenders on other nodes open the mail file by name: after the rename they start a new
  // one and never touch the file being read. While one of them is appending, the file cannot
  // be renamed; that lasts only a moment.
  const uint16_t renamed = SharingRetry([&] { return pc::dos().Rename(mail_name, taken_name); });
  uint8_t attributes = 0;
  if (renamed != pc::dos_error::kOk ||
      pc::dos().GetAttributes(taken_name, attributes) != pc::dos_error::kOk) {
    PrintLn(kRenameFailed);
    return false;
  }
  MailReading reading{player, false};
  PrintLn("");
  size_t lines = ReadTakenFile(reading, taken_name, 0);
  // A node that opened the mail file just as it was taken over still holds it and may have
  // added to it after the last line read: its lines are read before the file goes.
  const double start = NowSeconds();
  while (pc::dos().Delete(taken_name) == pc::dos_error::kAccessDenied &&
         !TimedOut(start, kSharingLimitSeconds)) {
    WaitMilliseconds(kSharingWaitMs);
    lines = ReadTakenFile(reading, taken_name, lines);
  }
  DeleteIfExists(QuoteFileName(player));
  return true;
}

}  // namespace

bool CheckIncomingMail() {
  const int16_t player = PlayerNumber();
  if (!FileExists(MailFileName(player))) return false;
  // Mail that arrived while this was read is read at once as well.
  while (ReadMailFile(player) && FileExists(MailFileName(player))) {
  }
  return true;
}

void InstallMailCheck() {
  SetIncomingMailCheck(&CheckIncomingMail);
}

}  // namespace dl
