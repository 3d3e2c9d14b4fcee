// Trader 2 of the sample with every name filling its 25 characters, and mail from him that asks
// for a reply: the widest screens a caller meets.
#pragma once

#include <filesystem>
#include <fstream>

#include "tests/e2e/sample_game_dir.h"
#include "tests/e2e/trader_bytes.h"

namespace e2e {

inline const char* const kLongName = "Maximilian Ashgrove-Vance";
inline const char* const kLongShip = "Interstellar Dawnbreakers";
inline const char* const kLongScience = "Professor Quillon Marrows";
inline const char* const kLongWeapons = "Sergeant Bartholomew Krax";

inline void PutLongNames(Bytes& traders) {
  PutNameAt(traders, kTraderSize + kNameField, kLongName);
  PutNameAt(traders, kTraderSize + kShipField, kLongShip);
  PutNameAt(traders, kTraderSize + kScienceField, kLongScience);
  PutNameAt(traders, kTraderSize + kWeaponsField, kLongWeapons);
}

// Player 1's mail from the long-named trader, and no GAME.DAT: the door reads mail at its start.
inline void WriteMailWithAReply(const SampleGameDir& game) {
  std::filesystem::remove(game.file("GAME.DAT"));
  std::filesystem::create_directories(game.file("MAIL"));
  std::ofstream mail(game.file("MAIL") / "MAIL1.DAT", std::ios::binary);
  mail << "@MESSAGE " << kLongName << "\r\n"
       << "    `%Meet me at the docks, the attendant owes us both.\r\n"
       << "@DONE\r\n@REPLY 2\r\n";
}

}  // namespace e2e
