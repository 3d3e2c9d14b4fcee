// A sample host-game directory for demonstrations and tests: traders, game settings, ship
// models, planets, a stand-in for the host game's program, one node's configuration, a session file
// (local, or a caller on COM1) and an empty MAIL folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/trader_record.h"

namespace mkgame {

struct SampleOptions {
  int traders = 12;  // at least 1; the first is the player of INFO.1
  int planets = 10;
  int ships = 8;
  int32_t bank_limit = 10000000;
  bool remote = false;  // INFO.1 puts the caller on COM1 at 38400 bps instead of the console
};

// The traders of the sample, in file order. Every byte the host game keeps for itself is
// filled with noise that depends only on the trader's number.
std::vector<dl::TraderRecord> SampleTraders(int count);

// Writes the whole directory (created when missing); false with a reason on failure.
bool WriteSampleGame(const std::string& directory, const SampleOptions& options,
                     std::string& error);

}  // namespace mkgame
