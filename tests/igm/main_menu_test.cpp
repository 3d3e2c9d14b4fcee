/*
 * Runs the IGM main menu on scripted keys and checks its screen, its name-change fees and its
 * choices. The layout test compares the first twelve rows and a few colours. The fee table replays
 * one key script per case on fresh traders and checks the four names, the remaining Space Bucks,
 * the refusal line and that TRADER.DAT is untouched. The last two tests cover a key the menu rows
 * don't list and the save that viewing one's own info performs.
 */
#include "igm/main_menu.h"

#include <string>

#include "gamedata/trader_file.h"
#include "tests/igm/igm_fixture.h"

namespace dl {
namespace {

class MainMenuTest : public IgmTest {};

TEST_F(MainMenuTest, ShowsTheMenuLinesAndQuitStillPauses) {
  WriteStandardTraders();
  // Q quits and the space answers the pause that follows it.
  Type("q ");
  MainMenu();
  EXPECT_TRUE(AllTyped()) << "Q pauses for one more key before the menu returns";
  const std::string rows[] = {
      "                     Docklog",
      "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-",
      "",
      "  (Y)our Name               : Captain Vex",
      "  (N)ame of your Ship       : Star Runner",
      "  (S)cience Officer's Name  : Tovak",
      "  (W)eapons Engineer's Name : Rhea",
      "  (V)iew Your Info",
      "  (B)ribe Attendant",
      "  (Q)uit",
      "",
      "  Enter Your Choice:",
  };
  // RowText is 1-based, so rows[0] is screen row 1.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(RowText(i + 1), rows[i]) << "row " << i + 1;
  // The key letters are white, the rest of a label blue, the values white.
  EXPECT_EQ(ForeAt(4, 4), 15);
  EXPECT_EQ(ForeAt(6, 4), 1);
  EXPECT_EQ(ForeAt(31, 4), 15);
  EXPECT_EQ(ForeAt(1, 2), 9);
  // The caller saw the line end and the pause prompt after the choice.
  const std::string plain = Shown();
  EXPECT_NE(plain.find("Enter Your Choice: \r\n\r\n  [MORE]"), std::string::npos);
}

// One key script for the menu, and what the player's four names and bucks must be when it returns.
struct FeeCase {
  const char* note;
  int32_t bucks;
  const char* keys;
  int32_t bucks_after;
  const char* name;
  const char* ship;
  const char* science;
  const char* weapons;
  bool refused;
};

// The fee is 1000: exactly 1000 pays down to 0, 999 is refused, and each accepted change takes
// 1000 even when the name typed is empty. Keys run in order: menu letter, Y or N for the fee, the
// new name and Enter, a space for the pause, then Q and the closing space.
const FeeCase kFees[] = {
    {"exactly the fee", 1000, "YYNova\r Q ", 0, "Nova", "Star Runner", "Tovak", "Rhea", false},
    {"one short of the fee", 999, "YY Q ", 999, "Captain Vex", "Star Runner", "Tovak", "Rhea",
     true},
    {"declined", 5000, "NN Q ", 5000, "Captain Vex", "Star Runner", "Tovak", "Rhea", false},
    {"Enter picks Y at the menu and at the fee", 5000, "\r\rBob\r Q ", 4000, "Bob", "Star Runner",
     "Tovak", "Rhea", false},
    {"ship", 5000, "nyMeridian Dawn\r Q ", 4000, "Captain Vex", "Meridian Dawn", "Tovak", "Rhea",
     false},
    {"30 characters stored as 25", 5000, "SYabcdefghijklmnopqrstuvwxyz1234\r Q ", 4000,
     "Captain Vex", "Star Runner", "abcdefghijklmnopqrstuvwxy", "Rhea", false},
    {"an empty name keeps the fee", 5000, "WY\r Q ", 4000, "Captain Vex", "Star Runner", "Tovak",
     "", false},
    // A typed ESC reaches the name as a full stop, never as a code; colour codes stay.
    {"a typed ESC", 5000,
     "YY`4Hi \x1b"
     "c there\r Q ",
     4000, "`4Hi .c there", "Star Runner", "Tovak", "Rhea", false},
    {"two changes, two fees", 2500, "YYAl\r WYBo\r Q ", 500, "Al", "Star Runner", "Tovak", "Bo",
     false},
};

TEST_F(MainMenuTest, NameChangesCostTheFeeOnce) {
  for (const FeeCase& c : kFees) {
    SCOPED_TRACE(c.note);
    NextCase();
    WriteStandardTraders(c.bucks);
    const std::string before = TraderFile();
    Type(c.keys);
    MainMenu();
    EXPECT_TRUE(AllTyped());
    const TraderRecord& me = CurrentTrader();
    EXPECT_EQ(me.SpaceBucks(), c.bucks_after);
    EXPECT_EQ(me.Name(), c.name);
    EXPECT_EQ(me.ShipName(), c.ship);
    EXPECT_EQ(me.ScienceOfficer(), c.science);
    EXPECT_EQ(me.WeaponsEngineer(), c.weapons);
    const bool refusal_shown =
        Shown().find(
            "Sorry, you do not have enough Space Bucks to legally change that "
            "name!") != std::string::npos;
    EXPECT_EQ(refusal_shown, c.refused);
    // Changes stay in memory until the next report or the end of the session.
    EXPECT_EQ(TraderFile(), before);
  }
}

TEST_F(MainMenuTest, HiddenKeyPStartsBones) {
  WriteStandardTraders();
  // P, absent from the menu rows, opens the bones game; a bet of 0 draws the attendant's refusal.
  Type("P0\rN Q ");
  MainMenu();
  EXPECT_TRUE(AllTyped());
  EXPECT_NE(Shown().find("Playing BONES With the Attendant"), std::string::npos);
  EXPECT_NE(Shown().find("I don't play for mere nothing matey..."), std::string::npos);
}

TEST_F(MainMenuTest, ViewSavesThePlayerAndShowsTheValuesInMemory) {
  WriteStandardTraders(5000);
  // Nova's name change costs 1000 of the 5000, and V shows and saves that state, so disk and
  // memory both hold the written record with exactly those two changes.
  Type("YYNova\r V Q ");
  MainMenu();
  EXPECT_TRUE(AllTyped());
  EXPECT_NE(Shown().find("Nova's Statistics & Info"), std::string::npos);
  EXPECT_NE(Shown().find("Space Bucks on hand   : 4,000"), std::string::npos);
  TraderRecord expected = written()[0];
  expected.SetName("Nova");
  expected.SetSpaceBucks(4000);
  EXPECT_EQ(TraderOnDisk(1).bytes, expected.bytes);
  EXPECT_EQ(CurrentTrader().bytes, expected.bytes);
}

}  // namespace
}  // namespace dl
