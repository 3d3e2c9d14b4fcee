#include "tests/mail/mail_fixture.h"

#include "door/ansi_colour.h"
#include "door/host_session.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/more_prompt.h"
#include "door/output.h"
#include "door/session_info.h"
#include "gamedata/error_log.h"
#include "gamedata/game_files.h"
#include "gamedata/trader_file.h"
#include "platform/halt.h"

namespace dl {

namespace {

TraderRecord Trader(const char* name, uint8_t dead) {
  TraderRecord record;
  record.SetName(name);
  record.SetScienceOfficer("Zed");
  record.SetBankBucks(5000);
  record.SetCartelNumber(7);
  record.SetDead(dead);
  return record;
}

}  // namespace

std::string MailText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

MailTest::MailTest() : dir_(pc::Machine{.screen = &screen_, .keyboard = &keyboard_}) {
  pc::SetHaltThrowsForTests(true);
  ResetDoorStateForTests();
  ForgetSysopReportsForTests();
  Session().Local = true;
  Session().Graphics = 3;
  Session().ColourOn = true;
  DoorOutput().EchoOn = true;
  Colours().ColourOutputOn = true;
  screen_.SetWindow(pc::Window{1, 1, 80, 24});
  std::string file;
  for (const TraderRecord& record :
       {Trader("Captain Vex", 0), Trader("Ann", 0), Trader("Arkon", 1)}) {
    file.append(reinterpret_cast<const char*>(record.bytes.data()), record.bytes.size());
  }
  dir_.WriteFile("TRADER.DAT", file);
  dir_.WriteFile("MAIL/IGM1.DAT", "");  // the MAIL directory of a game that has been set up
  PlayerNumber() = 1;
  LoadTrader(1);
  TraderIndex() = TraderIndexTable{};
  TraderCount() = 0;
  GameSettings() = GameRecord{};
  GameSettings().SetBankLimit(kBankLimit);
  SetGameSettingsLoaded(true);
}

MailTest::~MailTest() {
  ResetDoorStateForTests();
}

std::string MailTest::TakeShown() {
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
