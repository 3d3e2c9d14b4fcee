#include "igm/main_menu.h"

#include <string>

#include "door/host_session.h"
#include "door/line_input.h"
#include "door/output.h"
#include "gamedata/trader_file.h"
#include "igm/bones.h"
#include "igm/bribe.h"
#include "igm/report.h"

namespace dl {

namespace {

// One line of the menu: the key in brackets, the rest of the label, the current value.
void PrintNameLine(std::string_view label, std::string_view value) {
  std::string line(label);
  line += value;
  PrintLn(line);
}

void ShowMenu() {
  const TraderRecord& me = CurrentTrader();
  ClearScreen();
  PrintLn("`%                     Docklog");
  std::string rule = "`9";
  for (int i = 0; i < 30; ++i) rule += "-=";
  rule += "-";
  PrintLn(rule);
  PrintLn("");
  PrintNameLine("  `9(`%Y`9)`1our Name               : `%", me.Name().view());
  PrintNameLine("  `9(`%N`9)`1ame of your Ship       : `%", me.ShipName().view());
  PrintNameLine("  `9(`%S`9)`1cience Officer's Name  : `%", me.ScienceOfficer().view());
  PrintNameLine("  `9(`%W`9)`1eapons Engineer's Name : `%", me.WeaponsEngineer().view());
  PrintLn("  `9(`%V`9)`1iew Your Info");
  PrintLn("  `9(`%B`9)`1ribe Attendant");
  PrintLn("  `9(`%Q`9)`1uit");
  PrintLn("");
}

// Takes the fee for a new name; false when the player declines or cannot pay.
bool PayNameFee() {
  Print("`%T`9h`1at'll be 1000 Space Bucks... `%Pay `9(`%Y`9/`%N`9)`1: ");
  const uint8_t answer = GetChoice("YN");
  PrintLn("");
  if (answer != 'Y') return false;
  TraderRecord& me = CurrentTrader();
  if (me.SpaceBucks() < kNameFee) {
    PrintLn("`%Sorry, you do not have enough Space Bucks to legally change that name!");
    return false;
  }
  me.SetSpaceBucks(me.SpaceBucks() - kNameFee);
  return true;
}

// Asks for the new name of the key's field and stores it, cut to the field's length.
void TakeNewName(uint8_t key) {
  TraderRecord& me = CurrentTrader();
  switch (key) {
    case 'Y':
      Print("`%Y`9o`1ur Name: ");
      me.SetName(InputLine().view());
      break;
    case 'N':
      Print("`%S`9h`1ip Name: ");
      me.SetShipName(InputLine().view());
      break;
    case 'S':
      Print("`%S`9c`1ience Officer's Name: ");
      me.SetScienceOfficer(InputLine().view());
      break;
    case 'W':
      Print("`%W`9e`1apons Engineer's Name: ");
      me.SetWeaponsEngineer(InputLine().view());
      break;
    default:
      break;
  }
}

bool IsNameKey(uint8_t key) {
  return key == 'Y' || key == 'N' || key == 'S' || key == 'W';
}

}  // namespace

void MainMenu() {
  uint8_t key = 0;
  do {
    ShowMenu();
    Print("  `%E`9n`1ter Your Choice: `%");
    key = GetChoice("YNSWVBPQ");
    PrintLn("");
    bool fee_paid = false;
    if (IsNameKey(key)) fee_paid = PayNameFee();
    if (fee_paid) TakeNewName(key);
    if (key == 'V') ShowTraderReport(PlayerNumber());
    if (key == 'B') BribeAttendant();
    if (key == 'P') PlayBones();
    Print("`\\`k");
  } while (key != 'Q');
}

}  // namespace dl
