// A fake machine for the IGM's tests: a temporary game directory with a small TRADER.DAT, a
// memory screen, and a caller's line that types scripted keys and records what it was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/trader_record.h"
#include "platform/keyboard.h"
#include "tests/support/temp_game_dir.h"
#include "tests/support/watched_screen.h"

namespace dl {

// The player runs out of keys: the program waits for one that never comes.
struct OutOfKeys {};

// The sysop's keyboard at a local session: keys typed from a script.
class ScriptedKeyboard final : public pc::Keyboard {
 public:
  void Type(std::string_view keys) { keys_.insert(keys_.end(), keys.begin(), keys.end()); }
  bool AllTyped() const { return keys_.empty(); }
  bool KeyWaiting() override;
  pc::KeyEvent ReadKey() override;

 private:
  std::deque<char> keys_;
  uint32_t idle_polls_ = 0;
};

// One trader of the test file; every field the IGM shows or changes.
struct TestTrader {
  const char* name;
  int32_t space_bucks = 5000;
  uint8_t dead = 0;
  const char* ship = "Star Runner";
  const char* science = "Tovak";
  const char* weapons = "Rhea";
  const char* model = "Corvette";
  int32_t experience = 4200;
  int32_t bank = 25000;
  int32_t drones = 12;
  int32_t reactor = 300;
  int32_t hyper = 40;
  int32_t shield = 800;
  int16_t rating = 1234;
  uint8_t organization = 1;
  int8_t torpedoes = 6;
};

// A record with the fields of t over host-game bytes that differ from trader to trader.
TraderRecord MakeTraderRecord(const TestTrader& t, int number);

class IgmTest : public ::testing::Test {
 protected:
  IgmTest();
  ~IgmTest() override;

  // Writes TRADER.DAT, loads trader player (1-based) into CurrentTrader and builds the index.
  void WriteTraders(const std::vector<TestTrader>& traders, int16_t player = 1);
  // The standard cast: the player, Mark, a dead Arkon, Darkstar, Zed.
  void WriteStandardTraders(int32_t player_bucks = 5000);

  // TRADER.DAT as it is on disk now, and one record of it.
  std::string TraderFile() const;
  TraderRecord TraderOnDisk(int number) const;
  // TRADER.DAT as it was written, record by record.
  const std::vector<TraderRecord>& written() const { return written_; }

  // A screen row (1-based), all 80 characters, and its text without the trailing blanks.
  std::string Row(int row) const;
  std::string RowText(int row) const;
  // The text of a row from a column (1-based) on, without the trailing blanks.
  std::string RowFrom(int row, int col) const;
  uint8_t ForeAt(int col, int row) const { return screen_.memory().AttrAt(col, row) & 0x0F; }
  uint8_t BackAt(int col, int row) const { return (screen_.memory().AttrAt(col, row) >> 4) & 0x07; }

  // The player types at the local keyboard and reads the local screen.
  void Type(std::string_view keys) { keyboard_.Type(keys); }
  bool AllTyped() const { return keyboard_.AllTyped(); }
  // Everything written to the screen in this case, line ends included.
  std::string Shown() const { return screen_.written().substr(shown_from_); }
  // Forgets the keys and the text of an earlier case.
  void NextCase();

  testing_support::WatchedScreen screen_;
  ScriptedKeyboard keyboard_;
  pc::TempGameDir dir_;

 private:
  std::vector<TraderRecord> written_;
  size_t shown_from_ = 0;
};

}  // namespace dl
