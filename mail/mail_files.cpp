/*
 * Builds the paths of a trader's files in MAIL, each as the directory, a backslash, a stem, the
 * number as text from NumberText, and an extension. It also finds a reply's trader, taking the
 * index entry when the number is covered by the index and otherwise reading the record from
 * TRADER.DAT.
 */
#include "mail/mail_files.h"

#include "gamedata/trader_file.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "util/numbers.h"

namespace dl {

namespace {

std::string MailPath(const char* stem, int16_t n, const char* extension) {
  return std::string(kMailDirectory) + "\\" + stem + NumberText(n) + extension;
}

std::optional<MailTrader> MailTraderAside(int16_t n) {
  TraderRecord record;
  // A failed read yields nothing. Any nonzero dead value counts as dead.
  if (ReadTraderAside(n, record) != pc::dos_error::kOk) return std::nullopt;
  return MailTrader{record.Name(), record.Dead() != 0};
}

}  // namespace

std::string MailFileName(int16_t n) {
  return MailPath("MAIL", n, ".DAT");
}
std::string TakenFileName(int16_t n) {
  return MailPath("MAT", n, ".DAT");
}
std::string ArchiveFileName(int16_t n) {
  return MailPath("MAB", n, ".DAT");
}
std::string QuoteFileName(int16_t n) {
  return MailPath("TEMP", n, ".QWT");
}
std::string ComposeFileName(int16_t n) {
  return MailPath("TEM", n, ".TMP");
}
std::string CommitFileName(int16_t n) {
  return MailPath("MAT", n, ".CMT");
}

std::optional<MailTrader> FindMailTrader(int16_t n) {
  // Zero and negative numbers never name a trader.
  if (n < 1) return std::nullopt;
  // The index is used only within both TraderCount and the index's size. Higher numbers fall
  // through to TRADER.DAT.
  if (n <= TraderCount() && n <= kTraderIndexSize) {
    const TraderIndexEntry& entry = TraderIndex()[static_cast<size_t>(n - 1)];
    return MailTrader{entry.name, entry.dead != 0};
  }
  return MailTraderAside(n);
}

}  // namespace dl
