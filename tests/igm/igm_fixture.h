// A fake machine for the IGM's tests: a temporary game directory with a small TRADER.DAT, a
// memory screen, and a caller's line that types scripted keys and records what it was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gamedata/trader_record.h"
#include "platform/keyboard.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/temp_game_dir.h"
#include "tests/support/trader_builder.h"
#include "tests/support/watched_screen.h"

namespace dl {

using testing_support::MakeTraderRecord;
using testing_support::TestTrader;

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
  testing_support::ScriptedKeyboard keyboard_;  // the sysop's, at a local session
  pc::TempGameDir dir_;

 private:
  std::vector<TraderRecord> written_;
  size_t shown_from_ = 0;
};

}  // namespace dl
