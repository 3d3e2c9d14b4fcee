// TRADER.DAT: the current player's record in memory, loading and saving one trader in place,
// and the index of every trader's name and dead flag that the name search and the mail read.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "gamedata/trader_record.h"

namespace dl {

constexpr const char* kTraderFileName = "TRADER.DAT";
constexpr int16_t kTraderIndexSize = 200;

// The current player's record; other traders visit it for the time of one report.
TraderRecord& CurrentTrader();

struct TraderIndexEntry {
  TraderName name;
  uint8_t dead = 0;
};

// Entry n - 1 holds trader n; entries up to TraderCount are valid.
using TraderIndexTable = std::array<TraderIndexEntry, kTraderIndexSize>;
TraderIndexTable& TraderIndex();
int16_t& TraderCount();

// Reads trader n (from 1) into CurrentTrader. A file that cannot be opened ends the program
// with code 1, a record that cannot be read (n below 1 or past the end included) with code 0;
// the messages go to the local screen only.
void LoadTrader(int16_t n);

// Writes CurrentTrader over trader n. The file is never created or made longer: a number that
// names no record ends the program like a failed write, with nothing written.
void SaveTrader(int16_t n);

// Reads trader n into `record`, CurrentTrader untouched, without ending the program; other
// nodes may read and write the file meanwhile. Answers 0 or the failure (a number that names no
// whole record: kDiskReadError).
[[nodiscard]] uint16_t ReadTraderAside(int16_t n, TraderRecord& record);

// A step run while TRADER.DAT is held for a save, before the record is written; an answer other
// than 0 leaves the file unwritten.
using BeforeTraderWrite = std::function<uint16_t()>;

// Writes `record` over trader n as SaveTrader does, but answers what failed instead of ending
// the program. `before` runs once the file is held by this node alone, and nothing else writes
// the record between it and the write.
[[nodiscard]] uint16_t SaveTraderAfter(int16_t n, const TraderRecord& record,
                                       const BeforeTraderWrite& before);

// Saves the player first (unless player_number is 0), then reads every record into the index;
// a file of more than 200 traders fills the 200 entries and no more.
void BuildTraderIndex(int16_t player_number);

}  // namespace dl
