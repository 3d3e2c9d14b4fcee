/*
 * Checks the trader report screen: its title and two columns of values, the save of the player it
 * performs first, cutting of values at the right edge, the sign of a negative rating, a report of
 * a trader past the end of TRADER.DAT, and a player numbered past 255. Each test writes its own
 * traders and then reads the screen rows, the record in memory or the file on disk.
 */
#include "igm/report.h"

#include <string>
#include <vector>

#include "door/host_session.h"
#include "gamedata/trader_file.h"
#include "tests/igm/igm_fixture.h"
#include "tests/support/halt_code.h"

namespace dl {
namespace {

class ReportTest : public IgmTest {};

TEST_F(ReportTest, TwoColumnsStandBesideEachOther) {
  WriteStandardTraders();
  ShowTraderReport(2);
  // The title on a blue background on the third line.
  EXPECT_NE(Row(3).find(" Mark's Statistics & Info "), std::string::npos) << Row(3);
  const size_t title_at = Row(3).find("Mark's");
  EXPECT_EQ(BackAt(static_cast<int>(title_at) + 1, 3), 1);
  // Row kFirstColumnRow + i holds left[i] from column 1 and right[i] from kRightColumn; Mark's
  // experience of 1234567 gains separators while his reactor units do not, and his rating of 1000
  // shows as 20.0.
  const char* left[] = {
      "Experience            : 1,234,567", "Space Bucks on hand   : 5,000",
      "Fighter Drone Escort  : 12",        "Reactor Units         : 1234567",
      "Hyper Jump Power Left : 40",        "Ship Tactical Rating  : 20.0",
      "Organization          : Maraken",
  };
  const char* right[] = {
      "Ship Shield Power     : 98,765",  "Space Bucks in Bank   : -4,500",
      "Ship Name             : Kestrel", "Science Officer       : Tovak",
      "Weapons Engineer      : Rhea",    "Ship Model            : Corvette",
      "Torpedo Bays Loaded   : -1",
  };
  for (int i = 0; i < 7; ++i) {
    const int row = kFirstColumnRow + i;
    EXPECT_EQ(Row(row).substr(0, 39).find(left[i]), 0u) << "row " << row;
    EXPECT_EQ(RowFrom(row, kRightColumn), right[i]) << "row " << row;
  }
  // The rating's dot is green between white digits.
  const int dot = static_cast<int>(Row(10).find("20.0")) + 3;
  EXPECT_EQ(ForeAt(dot, 10), 2);
  EXPECT_EQ(ForeAt(dot - 1, 10), 15);
  EXPECT_EQ(ForeAt(dot + 1, 10), 15);
}

TEST_F(ReportTest, SavesThePlayerFirstAndReadsThePlayerBack) {
  WriteStandardTraders(5000);
  // These changes exist only in memory until the report saves the player.
  CurrentTrader().SetSpaceBucks(777);
  CurrentTrader().SetShipName("Changed");
  ShowTraderReport(4);
  EXPECT_NE(Shown().find("Darkstar's Statistics & Info"), std::string::npos);
  EXPECT_EQ(CurrentTrader().Name(), "Captain Vex");
  EXPECT_EQ(CurrentTrader().SpaceBucks(), 777);
  TraderRecord expected = written()[0];
  expected.SetSpaceBucks(777);
  expected.SetShipName("Changed");
  EXPECT_EQ(TraderOnDisk(1).bytes, expected.bytes);
  // Records 2 to 5 stay as written, and the report no longer holds CurrentTrader once it returns.
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(TraderOnDisk(n).bytes, written()[n - 1].bytes);
  EXPECT_FALSE(ReportBorrowsCurrentTrader());
}

TEST_F(ReportTest, LongestValuesStayInsideTheirRows) {
  TestTrader me{"Maximilian Ashgrove-Vance"};
  me.ship = "Interstellar Dawnbreaker!";
  me.science = "Professor Quillon Marrow";
  me.weapons = "Sergeant Bartholomew Krax";
  me.model = "Heavy Dreadnought Mk XXV";
  // -2147483647 - 1 spells the lowest int32_t without an out-of-range literal, giving the longest
  // comma-separated number.
  me.shield = -2147483647 - 1;
  me.bank = -2147483647 - 1;
  me.experience = -2147483647 - 1;
  WriteTraders({me});
  ShowTraderReport(1);
  // Cut to the 17 columns left after a label at column 40.
  const char* right[] = {
      "Ship Shield Power     : -2,147,483,648",    "Space Bucks in Bank   : -2,147,483,648",
      "Ship Name             : Interstellar Dawn", "Science Officer       : Professor Quillon",
      "Weapons Engineer      : Sergeant Bartholo", "Ship Model            : Heavy Dreadnought",
  };
  for (int i = 0; i < 6; ++i) {
    const int row = kFirstColumnRow + i;
    EXPECT_EQ(RowFrom(row, kRightColumn), right[i]) << "row " << row;
  }
  // Nothing ran over into the left column's labels below.
  EXPECT_EQ(Row(8).rfind("Reactor Units         : 300", 0), 0u) << Row(8);
  EXPECT_EQ(Row(9).rfind("Hyper Jump Power Left : 40", 0), 0u) << Row(9);
  EXPECT_EQ(Row(10).rfind("Ship Tactical Rating  : 24.6", 0), 0u) << Row(10);
  EXPECT_EQ(Row(11).rfind("Organization          : Alliance", 0), 0u) << Row(11);
  EXPECT_EQ(RowText(12), "");
}

TEST_F(ReportTest, NegativeRatingKeepsOneSign) {
  TestTrader me{"Captain Vex"};
  me.rating = -1234;
  WriteTraders({me});
  ShowTraderReport(1);
  EXPECT_NE(RowText(10).find("Ship Tactical Rating  : -24.6"), std::string::npos);
}

TEST_F(ReportTest, TraderBeyondTheFileEndsTheProgramWithoutWritingOverThePlayer) {
  WriteStandardTraders();
  CurrentTrader().SetSpaceBucks(1);
  // The player is saved first, so disk shows the 1 Space Buck set above, and the file still holds
  // just five records, with nothing written at record 6.
  EXPECT_EQ(testing_support::HaltCode([] { ShowTraderReport(6); }), 0)
      << "the report of a trader beyond the file ended nothing";
  EXPECT_EQ(TraderOnDisk(1).SpaceBucks(), 1);
  EXPECT_EQ(TraderFile().size(), 5 * kTraderRecordSize);
}

TEST_F(ReportTest, APlayerBeyondRecord255SeesTheirOwnReport) {
  std::vector<TestTrader> traders(300, TestTrader{"Crewman"});
  traders[299].name = "Last Of Three Hundred";
  traders[43].name = "Number 44";
  // 300 traders with the player last, so the player's number exceeds 255.
  WriteTraders(traders, 300);
  ShowTraderReport(PlayerNumber());
  EXPECT_NE(Row(3).find(" Last Of Three Hundred's Statistics & Info "), std::string::npos)
      << Row(3);
  EXPECT_EQ(CurrentTrader().Name(), "Last Of Three Hundred");
}

}  // namespace
}  // namespace dl
