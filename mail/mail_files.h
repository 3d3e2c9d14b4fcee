// The names of a trader's files in the MAIL directory, and the look-up of the trader that a
// reply goes to: from the trader index, or from TRADER.DAT before the index is built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gamedata/trader_record.h"

namespace dl {

constexpr const char* kMailDirectory = "MAIL";
// Mail may be delivered to trader numbers 0 to 200.
constexpr int16_t kHighestMailbox = 200;

std::string MailFileName(int16_t n);     // MAIL\MAIL<n>.DAT: incoming mail
std::string TakenFileName(int16_t n);    // MAIL\MAT<n>.DAT: the mail file while it is read
std::string ArchiveFileName(int16_t n);  // MAIL\MAB<n>.DAT: everything read, commands aside
std::string QuoteFileName(int16_t n);    // MAIL\TEMP<n>.QWT: the last message body, quoted
std::string ComposeFileName(int16_t n);  // MAIL\TEM<n>.TMP: the message being written
std::string CommitFileName(int16_t n);   // MAIL\MAT<n>.CMT: the commit record of MAT<n>.DAT

struct MailTrader {
  TraderName name;
  bool dead = false;
};

// Trader n's name and dead flag: the index entry when n is one of TraderCount's, otherwise
// record n of TRADER.DAT read aside (CurrentTrader stays as it is). Nothing when no trader
// has that number or the file cannot be read.
std::optional<MailTrader> FindMailTrader(int16_t n);

}  // namespace dl
