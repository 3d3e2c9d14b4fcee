#include "mail/compose_mail.h"

#include <string>

#include "door/host_session.h"
#include "door/key_input.h"
#include "door/output.h"
#include "gamedata/file_helpers.h"
#include "gamedata/shared_text.h"
#include "gamedata/sharing_retry.h"
#include "gamedata/trader_file.h"
#include "mail/mail_append.h"
#include "mail/mail_files.h"
#include "platform/ascii.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/colour_text.h"
#include "util/numbers.h"
#include "util/text.h"

namespace dl {

namespace {

constexpr std::string_view kComposeTitle = " `%COMPOSING YOUR MASTERPIECE  ";
constexpr std::string_view kTypedLinePrefix = "  `9";

// The C0 control codes and DEL: a terminal obeys them instead of showing them, so a typed one
// (a lone ESC, the codes that cursor keys become) would reach the recipient as a command.
bool ObeyedByTerminals(uint8_t key) {
  constexpr uint8_t kFirstShown = 32;
  return key < kFirstShown || key == pc::ascii::kDelete;
}

bool MailDirectoryReady() {
  uint8_t attributes = 0;
  if (pc::dos().GetAttributes(kMailDirectory, attributes) == pc::dos_error::kOk) {
    return (attributes & pc::attribute::kDirectory) != 0;
  }
  return pc::dos().MakeDir(kMailDirectory) == pc::dos_error::kOk;
}

// Keeps the result of the first failure of a run of writes.
void Note(uint16_t& failure, uint16_t result) {
  if (failure == pc::dos_error::kOk) failure = result;
}

// The quote file above the typed lines, on the screen and in the message.
void CopyQuote(SharedTextFile& compose, uint16_t& failure) {
  const std::string quote_name = QuoteFileName(PlayerNumber());
  if (!FileExists(quote_name)) return;
  SharedTextFile quote;
  AssignShared(quote, quote_name);
  if (Reset(quote) != pc::dos_error::kOk) return;
  std::string line;
  while (!Eof(quote)) {
    if (ReadLn(quote, line) != pc::dos_error::kOk) break;
    PrintLn(line);
    Note(failure, WriteLn(compose, line));
  }
  Note(failure, WriteLn(compose, ""));
  // the quote file was only read
  (void)Close(quote);
  PrintLn("");
}

// One typed line, ended by Enter or by the cursor reaching the break column.
std::string EditLine() {
  Print(" `!>`9");
  std::string text;
  for (;;) {
    const uint8_t key = GetKey();
    if (key == kKeyBackspace && pc::screen().WhereX() == kComposeTypingColumn) continue;
    if (key == kKeyEnter) break;
    if (key == kKeyBackspace) {
      if (!text.empty()) text.pop_back();
      Print("\b \b");
    } else if (ObeyedByTerminals(key)) {
      continue;  // neither kept nor echoed
    } else {
      const char ch = static_cast<char>(key);
      if (text.size() < kMaxTextLength) text += ch;
      WriteRaw(std::string_view(&ch, 1));
    }
    // The cap only matters where an echoed key does not move the cursor.
    if (pc::screen().WhereX() >= kComposeBreakColumn || text.size() >= kMaxTextLength) break;
  }
  PrintLn("");
  return text;
}

std::string RecipientName(int16_t recipient) {
  const std::optional<MailTrader> trader = FindMailTrader(recipient);
  return trader ? trader->name.str() : std::string();
}

}  // namespace

void ComposeMail(std::string_view compose_file, int16_t recipient) {
  SharedTextFile compose;
  AssignShared(compose, compose_file);
  uint16_t failure = Rewrite(compose);
  PrintLn("`r1" + CenterText(kComposeTitle, 78) + "`r0");
  PrintLn("");
  Note(failure, WriteLn(compose, "@MESSAGE " + CurrentTrader().Name().str()));
  CopyQuote(compose, failure);

  bool written = false;
  for (;;) {
    std::string text = EditLine();
    if (text.empty()) break;
    text = FilterCodes(text);
    Note(failure, WriteLn(compose, std::string(kTypedLinePrefix) + text));
    written = true;
    if (text.empty()) break;
  }
  Note(failure, WriteLn(compose, "@DONE"));
  Note(failure, WriteLn(compose, "@REPLY " + NumberText(PlayerNumber())));
  Note(failure, Close(compose));

  if (!written) {
    PrintLn("`\\  `9Mail aborted.");
    DeleteIfExists(compose_file);
    return;
  }
  // A message that did not reach the recipient's mail file whole is not called sent.
  if (failure == pc::dos_error::kOk && DeliverMail(recipient, compose_file)) {
    PrintLn("`\\  `9Mail sent to `!" + RecipientName(recipient) + "`9.");
  } else {
    PrintLn("`\\  `9Mail could not be delivered.");
  }
}

bool DeliverMail(int16_t n, std::string_view file_name) {
  if (n < 0 || n > kHighestMailbox) return false;
  if (!FileExists(file_name)) return false;
  if (!MailDirectoryReady()) return false;
  // The message is read whole first, so that the mail file is held only for one write.
  SharedTextFile message;
  AssignShared(message, file_name);
  if (Reset(message) != pc::dos_error::kOk) return false;
  uint16_t failure = pc::dos_error::kOk;
  std::string text;
  std::string line;
  do {
    line.clear();
    Note(failure, ReadLn(message, line));
    text += line + "\r\n";
  } while (failure == pc::dos_error::kOk && !Eof(message));
  Note(failure, ReadFailure(message));  // an end that a failed read made is no end
  // the message file was only read
  (void)Close(message);
  if (failure != pc::dos_error::kOk) return false;
  // Appending creates a missing mail file and never empties one that another node has just
  // made. A node that is looking at the file or taking it over holds it only for a moment; one
  // that is appending keeps the turn to write until its text is whole, and this node's write is
  // refused until then: the whole append is tried again.
  if (ReadOnlyFile(MailFileName(n))) return false;
  return SharingRetry([&] {
           SharedTextFile mailbox;
           AssignShared(mailbox, MailFileName(n));
           if (const uint16_t opened = Append(mailbox); opened != pc::dos_error::kOk) {
             return opened;
           }
           // A message that did not reach the mail file whole leaves no part of itself there.
           return CloseWhole(mailbox, AppendMessage(mailbox, text));
         }) == pc::dos_error::kOk;
}

}  // namespace dl
