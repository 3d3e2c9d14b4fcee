// TRADER.DAT: the current player's record in memory, loading and saving one trader in place,
// and the index of every trader's name and dead flag that the name search and the mail read.
#pragma once

#include <array>
#include <cstdint>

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

// Saves the player first (unless player_number is 0), then reads every record into the index;
// a file of more than 200 traders fills the 200 entries and no more.
void BuildTraderIndex(int16_t player_number);

}  // namespace dl
