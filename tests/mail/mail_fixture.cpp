/*
 * Prepares and clears the mail tests. Each fixture resets door, comm and gamedata state, starts a
 * local session, writes a three-trader TRADER.DAT, loads trader 1 and sets the bank limit.
 * TakeShown returns the screen's written text in slices, and Lines splits a file on CR LF.
 */
#include "tests/mail/mail_fixture.h"

#include "comm/comm_state.h"
#include "door/door_state.h"
#include "door/host_session.h"
#include "gamedata/game_files.h"
#include "gamedata/gamedata_state.h"
#include "gamedata/trader_file.h"
#include "tests/support/test_session.h"
#include "tests/support/trader_builder.h"

namespace dl {

namespace {

// Mail keeps nothing between calls of its own; the rooms under it do.
void ResetMailRoomsForTests() {
  // This runs on construction and again in the destructor, so state that one test leaves here
  // never reaches the next.
  ResetDoorStateForTests();
  ResetCommStateForTests();
  ResetGamedataStateForTests();
}

// The player, Ann and a dead Arkon, each with 5000 in the bank, in cartel 7.
testing_support::TestTrader Trader(const char* name, uint8_t dead) {
  return {.name = name, .dead = dead, .science = "Zed", .bank = 5000, .cartel = 7};
}

}  // namespace

std::string MailText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

MailTest::MailTest() : dir_(pc::Machine{.screen = &screen_, .keyboard = &keyboard_}) {
  ResetMailRoomsForTests();
  testing_support::StartTestSession({.local = true, .stacking = false});
  screen_.SetWindow(pc::Window{1, 1, 80, 24});
  std::string file;
  const testing_support::TestTrader traders[] = {Trader("Captain Vex", 0), Trader("Ann", 0),
                                                 Trader("Arkon", 1)};
  for (int n = 1; n <= 3; ++n) {
    // Records are appended in trader order, so record n starts n-1 records into the file.
    const TraderRecord record = testing_support::MakeTraderRecord(traders[n - 1], n);
    file.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
  }
  dir_.WriteFile("TRADER.DAT", file);
  dir_.WriteFile("MAIL/IGM1.DAT", "");  // the MAIL directory of a game that has been set up
  PlayerNumber() = 1;
  LoadTrader(1);
  GameSettings().SetBankLimit(kBankLimit);
  SetGameSettingsLoaded(true);
}

MailTest::~MailTest() {
  ResetMailRoomsForTests();
}

std::string MailTest::TakeShown() {
  // shown_from_ marks how much earlier calls already returned, so a call with nothing newly
  // written answers an empty string.
  std::string shown = screen_.written().substr(shown_from_);
  shown_from_ = screen_.written().size();
  return shown;
}

std::vector<std::string> MailTest::Lines(std::string_view name) const {
  std::vector<std::string> lines;
  const std::optional<std::string> content = dir_.ReadFile(name);
  if (!content) return lines;
  size_t start = 0;
  while (start < content->size()) {
    const size_t end = content->find("\r\n", start);
    // A tail without CR LF is kept as a last line, while a final CR LF adds no empty one: "a\r\nb"
    // gives {a, b} and "a\r\n" gives {a}.
    if (end == std::string::npos) {
      lines.push_back(content->substr(start));
      break;
    }
    lines.push_back(content->substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace dl
