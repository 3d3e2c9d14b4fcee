// The sysop's status line on row 25: what it shows, where, in which colours, and what it leaves
// as it was.
#include <gtest/gtest.h>

#include <string>

#include "door/status_line.h"
#include "sysop_fixture.h"

namespace dl {
namespace {

using StatusLineTest = SysopTest;

// Packs a PC text attribute with the background in the high four bits and the foreground in the
// low four: Attr(14, 1) is 1 << 4 | 14 = 30.
constexpr uint8_t Attr(uint8_t fore, uint8_t back) {
  return static_cast<uint8_t>(back << 4 | fore);
}

TEST_F(StatusLineTest, CallerTitleAndNodeCentredAndTheClockAtColumn70) {
  Session().TimeLeft = 30;
  UpdateStatusLine();
  const std::string row = LocalRow(25);
  // The 74 characters are the 69 before the clock and the five of "29:60"; 30 minutes left with
  // none used reads as one minute less and 60 seconds.
  ASSERT_EQ(row.size(), 74u) << row;
  EXPECT_EQ(row.substr(0, 8), "JOHN DOE");
  // "VESK IGM: Docklog - Node 1" has 26 characters: it starts at column 40 - 13.
  EXPECT_EQ(row.substr(26, 26), "VESK IGM: Docklog - Node 1");
  EXPECT_EQ(row.substr(25, 1), " ");
  EXPECT_EQ(row.substr(69), "29:60");
  EXPECT_EQ(screen_.AttrAt(1, 25), Attr(14, 1));
  EXPECT_EQ(screen_.AttrAt(27, 25), Attr(10, 1));
  EXPECT_EQ(screen_.AttrAt(70, 25), Attr(15, 1));
  EXPECT_EQ(screen_.AttrAt(20, 25), Attr(7, 1)) << "the rest of the row in the status colours";
  // "29:60" fills columns 70 to 74, so column 77 is the last of three blanks kept in the clock's
  // colour, and column 78 is back to the row's colours.
  EXPECT_EQ(screen_.AttrAt(77, 25), Attr(15, 1)) << "three blanks after the clock";
  EXPECT_EQ(screen_.AttrAt(78, 25), Attr(7, 1));
  // A full draw clears the flag, so later updates rewrite only the clock.
  EXPECT_FALSE(StatusLine().StatusNeedsRedraw);
  EXPECT_EQ(TakeSent(), "") << "the caller sees nothing of it";
}

TEST_F(StatusLineTest, SecondsRunFromSixtyDownToOneAndNeverShowNought) {
  struct Case {
    int minute, second;
    std::string clock;
  };
  const Case cases[] = {
      {0, 0, "59:60"}, {0, 1, "59:59"},  {0, 59, "59:1"},
      {1, 0, "58:60"}, {1, 30, "58:30"}, {58, 59, "1:1"},
  };
  for (const Case& c : cases) {
    // Each case passes to that minute and second of hour 10: after 0:59 the seconds read 60 - 59 =
    // 1 while the minutes stay 59, and at 1:30 the clock shows 58:30.
    PassTo(10, c.minute, c.second);
    UpdateStatusLine();
    EXPECT_EQ(LocalRow(25).substr(69), c.clock);
  }
}

TEST_F(StatusLineTest, OnlyTheClockIsRedrawnAndLongerOldValuesAreWiped) {
  Session().TimeLeft = 101;
  UpdateStatusLine();
  // 101 minutes show as "100:60", six characters, one more than the "99:59" drawn next; the exact
  // match below shows that the old last character was blanked.
  EXPECT_EQ(LocalRow(25).substr(69), "100:60");
  Session().UserFirstName = "MARY";
  PassTo(10, 1, 1);
  UpdateStatusLine();
  // The new first name is not drawn, because an ordinary update changes only the clock.
  EXPECT_EQ(LocalRow(25).substr(0, 8), "JOHN DOE");
  EXPECT_EQ(LocalRow(25).substr(69), "99:59");
  StatusLine().StatusNeedsRedraw = true;
  UpdateStatusLine();
  EXPECT_EQ(LocalRow(25).substr(0, 9), "MARY DOE ");
}

TEST_F(StatusLineTest, DoorWindowCursorAndColoursAreLeftAsTheyWere) {
  SetLocalColour(14);
  SetLocalBackground(4);
  screen_.GotoXY(12, 7);
  WriteLocal("x");
  UpdateStatusLine();
  EXPECT_EQ(screen_.WhereX(), 13);
  EXPECT_EQ(screen_.WhereY(), 7);
  const pc::Window window = screen_.GetWindow();
  EXPECT_EQ(window.top, 1);
  EXPECT_EQ(window.bottom, 24);
  EXPECT_EQ(Colours().LocalFore, 14);
  EXPECT_EQ(Colours().LocalBack, 4);
  EXPECT_EQ(screen_.TextAttr(), Attr(14, 4));
  EXPECT_EQ(screen_.CursorShape() & 0x2000, 0) << "the cursor is shown again";
  // The door window did not scroll.
  EXPECT_EQ(LocalRow(7), std::string(11, ' ') + "x");
}

TEST_F(StatusLineTest, TheKeyWaitDrawsItOnEntry) {
  line_.Feed("k");
  EXPECT_EQ(WaitRawKey(), 'k');
  // The key is already waiting, yet the wait draws the line before it returns the key.
  EXPECT_EQ(LocalRow(25).substr(69), "59:60");
}

TEST_F(StatusLineTest, AfterAHotKeyActionTheClockIsRedrawnOnceTheRefreshIsSet) {
  constexpr uint8_t kAltH = 35;
  struct Case {
    bool refresh;
    std::string clock_prefix;  // after a minute and a half in the help screen
  };
  // Without the refresh the clock keeps the 59:60 drawn before the help. With it, the key wait
  // redraws the clock 90 seconds on, and only the "58:" is compared.
  const Case cases[] = {{false, "59:60"}, {true, "58:"}};
  for (const Case& c : cases) {
    StartSessionAt(10, 0, 0);
    StatusLine().RefreshStatusOnKey = c.refresh;
    script_.Alt(kAltH);
    script_.LocalAfter(90'000, 'x');
    script_.Remote("k");
    EXPECT_EQ(WaitRawKey(), 'k');
    EXPECT_EQ(LocalRow(25).substr(69, c.clock_prefix.size()), c.clock_prefix)
        << "refresh " << c.refresh << ": " << LocalRow(25);
  }
}

}  // namespace
}  // namespace dl
