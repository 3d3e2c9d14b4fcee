/*
 * Sets up each IGM test: it resets the program-wide state on construction and destruction, starts
 * a local test session, and wires the memory screen and scripted keyboard into the temporary game
 * directory. Writing traders builds TRADER.DAT from test records and then loads the player and
 * index, so tests read results either from CurrentTrader or straight from the file.
 */
#include "tests/igm/igm_fixture.h"

#include "door/host_session.h"
#include "gamedata/trader_file.h"
#include "igm/program_state.h"
#include "tests/support/screen_rows.h"
#include "tests/support/test_session.h"

namespace dl {

IgmTest::IgmTest() : dir_(pc::Machine{.screen = &screen_, .keyboard = &keyboard_}) {
  ResetProgramStateForTests();
  testing_support::StartTestSession({.local = true});
}

IgmTest::~IgmTest() {
  ResetProgramStateForTests();
}

// Record numbers are 1-based, so traders[0] becomes record 1; LoadTrader and BuildTraderIndex run
// only after the whole file is on disk.
void IgmTest::WriteTraders(const std::vector<TestTrader>& traders, int16_t player) {
  written_.clear();
  std::string file;
  for (size_t i = 0; i < traders.size(); ++i) {
    written_.push_back(MakeTraderRecord(traders[i], static_cast<int>(i + 1)));
    file.append(reinterpret_cast<const char*>(written_.back().bytes.data()), kTraderRecordSize);
  }
  dir_.WriteFile("TRADER.DAT", file);
  PlayerNumber() = player;
  LoadTrader(player);
  BuildTraderIndex(player);
}

// Records come out as 1 player, 2 Mark, 3 Arkon (dead), 4 Darkstar, 5 Zed; Mark's large, negative
// and unusual values feed the report tests' formatting checks.
void IgmTest::WriteStandardTraders(int32_t player_bucks) {
  TestTrader player{"Captain Vex"};
  player.space_bucks = player_bucks;
  TestTrader mark{"Mark"};
  mark.ship = "Kestrel";
  mark.experience = 1234567;
  mark.reactor = 1234567;
  mark.torpedoes = -1;
  mark.rating = 1000;
  mark.organization = 2;
  mark.shield = 98765;
  mark.bank = -4500;
  TestTrader arkon{"Arkon"};
  arkon.dead = 1;
  TestTrader darkstar{"Darkstar"};
  darkstar.ship = "Nightfall";
  darkstar.organization = 0;
  TestTrader zed{"Zed"};
  WriteTraders({player, mark, arkon, darkstar, zed});
}

void IgmTest::NextCase() {
  keyboard_ = testing_support::ScriptedKeyboard();
  screen_.HaltWhenShown("");
  // Marks the end of the text written so far, so Shown() returns only what this case writes.
  shown_from_ = screen_.written().size();
}

std::string IgmTest::TraderFile() const {
  return dir_.ReadFile("TRADER.DAT").value_or("");
}

TraderRecord IgmTest::TraderOnDisk(int number) const {
  TraderRecord record;
  const std::string file = TraderFile();
  // Record n starts at (n - 1) * kTraderRecordSize; a file too short for it leaves the record
  // default-constructed.
  const size_t at = static_cast<size_t>(number - 1) * kTraderRecordSize;
  if (file.size() >= at + kTraderRecordSize) {
    std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), kTraderRecordSize,
                record.bytes.begin());
  }
  return record;
}

std::string IgmTest::Row(int row) const {
  return testing_support::ScreenCells(screen_.memory(), row);
}

std::string IgmTest::RowText(int row) const {
  return RowFrom(row, 1);
}

std::string IgmTest::RowFrom(int row, int col) const {
  return testing_support::ScreenRow(screen_.memory(), row, col);
}

}  // namespace dl
