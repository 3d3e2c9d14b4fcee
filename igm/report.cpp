#include "igm/report.h"

#include <optional>
#include <string>
#include <string_view>

#include "door/ansi_colour.h"
#include "door/host_session.h"
#include "door/output.h"
#include "gamedata/trader_file.h"
#include "igm/report_values.h"
#include "platform/text_screen.h"
#include "util/colour_text.h"
#include "util/numbers.h"

namespace dl {

namespace {

// The player's record while CurrentTrader shows somebody else.
std::optional<TraderRecord>& HeldPlayer() {
  static std::optional<TraderRecord> held;
  return held;
}

void PrintTitle(const TraderRecord& shown) {
  std::string title = "`r0`c`r1";
  title += CenterText(" `%" + shown.Name().str() + "'s `%Statistics & Info ", 78);
  title += "`r0`\\";
  PrintLn(title);
}

void PrintLeftColumn(const TraderRecord& t) {
  PrintLn("`2Experience            : `0" + CommaNumber(t.Experience()));
  PrintLn("`2Space Bucks on hand   : `0" + CommaNumber(t.SpaceBucks()));
  PrintLn("`2Fighter Drone Escort  : `0" + CommaNumber(t.FighterDrones()));
  PrintLn("`2Reactor Units         : `0" + NumberText(t.ReactorUnits()));
  PrintLn("`2Hyper Jump Power Left : `0" + NumberText(t.HyperJumpPower()));
  PrintLn("`2Ship Tactical Rating  : `%" + TacticalRatingText(t.TacticalRating()));
  PrintLn("`2Organization          : `0" + OrganizationText(t.Organization()));
}

// A value that does not fit beside its label is cut at column 80: a line that ran on would
// wrap and write over the left column's labels below it.
std::string RightLine(std::string_view label, std::string_view value) {
  const size_t room =
      static_cast<size_t>(pc::kScreenColumns - kRightColumn + 1) - StripCodes(label).size();
  return std::string(label) + CutToColumns(value, room);
}

void PrintRightColumn(const TraderRecord& t) {
  const std::string lines[] = {
      RightLine("`2Ship Shield Power     : `0", CommaNumber(t.ShieldPower())),
      RightLine("`2Space Bucks in Bank   : `0", CommaNumber(t.BankBucks())),
      RightLine("`2Ship Name             : `0", t.ShipName().view()),
      RightLine("`2Science Officer       : `0", t.ScienceOfficer().view()),
      RightLine("`2Weapons Engineer      : `0", t.WeaponsEngineer().view()),
      RightLine("`2Ship Model            : `0", t.ShipModel().view()),
      RightLine("`2Torpedo Bays Loaded   : `0", NumberText(t.TorpedoBays())),
  };
  int row = kFirstColumnRow;
  for (const std::string& line : lines) {
    MoveCursor(kRightColumn, static_cast<int16_t>(row++));
    PrintLn(line);
  }
}

}  // namespace

bool ReportBorrowsCurrentTrader() {
  return HeldPlayer().has_value();
}

void ReturnBorrowedTrader() {
  if (!HeldPlayer()) return;
  CurrentTrader() = *HeldPlayer();
  HeldPlayer().reset();
}

void ResetHeldPlayerForTests() {
  HeldPlayer().reset();
}

void ShowTraderReport(int16_t n) {
  SaveTrader(PlayerNumber());
  // From here until the player is read back, an end of the program must save the player's
  // own values, not the shown trader's.
  HeldPlayer() = CurrentTrader();
  LoadTrader(n);
  const TraderRecord& shown = CurrentTrader();
  PrintTitle(shown);
  PrintLeftColumn(shown);
  PrintRightColumn(shown);
  LoadTrader(PlayerNumber());
  HeldPlayer().reset();
}

}  // namespace dl
