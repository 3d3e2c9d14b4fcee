/*
 * Drives the bribe-the-attendant flow against the standard traders, checking for each scripted
 * answer what the caller saw, whose report followed and how many Space Bucks the player holds
 * afterwards. The table cases share one fixture, with the traders and the keyboard reset on each
 * pass. A second test checks the order in which matches are offered and that the payment reaches
 * disk before the report, and a third checks the name matcher.
 */
#include "igm/bribe.h"

#include <string>

#include "gamedata/trader_file.h"
#include "tests/igm/igm_fixture.h"

namespace dl {
namespace {

class BribeTest : public IgmTest {};

// One scripted run: the player's starting bucks, the keys typed, and the expected outcome.
struct BribeCase {
  const char* note;
  int32_t bucks;
  const char* keys;
  const char* shown;      // a line the caller must see
  const char* report_of;  // whose report follows, or nullptr
  int32_t bucks_after;    // in memory afterwards
};

// The cases put the price at 100000: 100000 leaves 0 and 99999 is refused. Money goes only when a
// match is accepted, so "Yark\rNY" turns down Mark, takes Darkstar and leaves 250000 - 100000 =
// 150000, while declining every match keeps it all.
const BribeCase kBribes[] = {
    {"declined", 500000, "N", "Well, of course I was joking with you!", nullptr, 500000},
    {"one short of the bribe", 99999, "Y", "Stop bullshitting me around PUNK!", nullptr, 99999},
    {"exactly the bribe, Enter pays and Enter accepts", 100000, "\rmark\r\r", "You mean Mark?",
     "Mark", 0},
    {"declining Mark offers Darkstar", 250000, "Yark\rNY", "You mean Darkstar?", "Darkstar",
     150000},
    {"one's own name costs nothing", 250000, "Yvex\rY",
     "Well, that's not illegal! What's the "
     "bribe for?",
     nullptr, 250000},
    {"an empty name finds nobody", 250000, "Y\r", "  Trader not found.", nullptr, 250000},
    {"a dead trader is never offered", 250000, "Yarkon\r", "  Trader not found.", nullptr, 250000},
    {"every match declined", 250000, "YARK\rNN", "  Trader not found.", nullptr, 250000},
    {"the last record is searched too", 250000, "Yzed\rY", "You mean Zed?", "Zed", 150000},
};

TEST_F(BribeTest, PaysOnlyForAnotherTradersReport) {
  for (const BribeCase& c : kBribes) {
    SCOPED_TRACE(c.note);
    WriteStandardTraders(c.bucks);
    NextCase();
    Type(c.keys);
    BribeAttendant();
    EXPECT_TRUE(AllTyped());
    const std::string plain = Shown();
    EXPECT_NE(plain.find(c.shown), std::string::npos) << plain;
    // Arkon, record 3, is dead, so no case may ever show his name.
    EXPECT_EQ(plain.find("Arkon"), std::string::npos) << "a dead trader was offered";
    if (c.report_of != nullptr) {
      EXPECT_NE(plain.find(std::string(c.report_of) + "'s Statistics & Info"), std::string::npos);
    } else {
      EXPECT_EQ(plain.find("Statistics & Info"), std::string::npos);
    }
    EXPECT_EQ(CurrentTrader().SpaceBucks(), c.bucks_after);
    EXPECT_EQ(CurrentTrader().Name(), "Captain Vex");
  }
}

TEST_F(BribeTest, OffersMatchesInRecordOrderAndPaysBeforeTheReport) {
  WriteStandardTraders(300000);
  Type("YaRk\rNY");
  BribeAttendant();
  const std::string plain = Shown();
  const size_t mark = plain.find("You mean Mark?  [Y] : ");
  const size_t darkstar = plain.find("You mean Darkstar?  [Y] : ");
  ASSERT_NE(mark, std::string::npos);
  ASSERT_NE(darkstar, std::string::npos);
  EXPECT_LT(mark, darkstar);
  // The refused question is wiped with backspaces, blanks and backspaces.
  EXPECT_NE(Shown().find("\b "), std::string::npos);
  EXPECT_EQ(TraderOnDisk(1).SpaceBucks(), 200000) << "the payment is saved before the report";
  // Darkstar's record, number 4, is left on disk exactly as it was written.
  EXPECT_EQ(TraderOnDisk(4).bytes, written()[3].bytes);
}

TEST_F(BribeTest, NameMatchIgnoresCaseAndNeedsText) {
  // A match is a case-blind substring test; an empty or longer search text never matches.
  EXPECT_TRUE(NameMatches("Darkstar", "ARK"));
  EXPECT_TRUE(NameMatches("mark", "MARK"));
  EXPECT_FALSE(NameMatches("Mark", "MARKS"));
  EXPECT_FALSE(NameMatches("Mark", ""));
}

}  // namespace
}  // namespace dl
