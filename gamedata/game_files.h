// The host game's other files read at start-up: GAME.DAT's settings record, the SHIP.DAT
// check and the read through the planet file MERIDUN.DAT.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "gamedata/record_bytes.h"

namespace dl {

constexpr const char* kGameFileName = "GAME.DAT";
constexpr const char* kShipFileName = "ship.DAT";   // the name it is opened by
constexpr const char* kShipFileTitle = "SHIP.DAT";  // the name messages give it
constexpr const char* kPlanetFileName = "MERIDUN.DAT";

constexpr size_t kGameRecordSize = 2020;
constexpr size_t kShipRecordSize = 146;
constexpr size_t kPlanetRecordSize = 2269;

// The guard's limit for each SHIP.DAT step: three seconds of failures.
constexpr int32_t kShipCheckLimitCs = 300;

namespace game_offset {
constexpr size_t kBankLimit = 199;
}  // namespace game_offset

// GAME.DAT's first record; only the bank limit is read, the rest is the host game's.
struct GameRecord {
  std::array<uint8_t, kGameRecordSize> bytes{};

  // The highest bank balance that money arriving by mail may bring a trader to.
  int32_t BankLimit() const { return GetInt32(&bytes[game_offset::kBankLimit]); }
  void SetBankLimit(int32_t v) { PutInt32(&bytes[game_offset::kBankLimit], v); }
};

// The settings of this session, read once at start-up.
GameRecord& GameSettings();
// False until GAME.DAT has been read: the settings are then all zero, its bank limit included.
bool GameSettingsLoaded();
void SetGameSettingsLoaded(bool loaded);  // for tests that write the settings by hand

enum class GameLoad : uint8_t {
  kLoaded,   // GameSettings holds the record
  kMissing,  // GAME.DAT cannot be opened for reading: the caller shows its screen and ends
};

// Reads GAME.DAT's first record, retrying any failure every half second for ten seconds. A
// file that exists but still cannot be opened or read then ends the program with a message.
GameLoad LoadGameSettings();

// Opens SHIP.DAT and finds its size, each step under the error-log guard: a failure that lasts
// more than three seconds is logged and ends the program.
void LoadShipFile();

// Reads every planet record; a file that cannot be opened, or a record that cannot be read
// whole, ends the program with a message.
void ScanPlanetFile();

}  // namespace dl
