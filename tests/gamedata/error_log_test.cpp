/*
 * Checks the error-text table and the timing of WriteErrorLog. A call with a first argument of 0
 * marks the start. A later failing code answers false until more than 3 seconds have passed. After
 * that the call shows two caller lines, adds a stamped line to ERROR.LOG and halts with code 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/error_log.h"
#include "tests/gamedata/gamedata_fixture.h"

namespace {

using gamedata_test::CallerLines;
using testing_support::HaltCode;
using testing_support::kReturned;
using Lines = std::vector<std::string>;

// Codes below, between and above the table's entries all fall back to the same text.
TEST(DosErrorText, TableAndUnknownCodes) {
  struct Case {
    uint16_t code;
    const char* text;
  };
  const Case cases[] = {
      {2, "File not found"},
      {5, "File access denied"},
      {100, "Disk read error"},
      {151, "Bad drive request struct length"},
      {163, "Strange Ass Error?! (unknown)"},
      {216, "General Protection fault"},
      {255, "Control Break Exit"},
      {0, "Unknown Error"},
      {7, "Unknown Error"},
      {153, "Unknown Error"},  // the table has no 153 and no 155
      {155, "Unknown Error"},
      {300, "Unknown Error"},
  };
  for (const Case& c : cases) EXPECT_EQ(dl::DosErrorText(c.code), c.text) << c.code;
}

class ErrorLogTest : public gamedata_test::GameDirTest {
 protected:
  // The wall clock is fixed so each log stamp is known: 14:05 prints as 2:05 PM.
  void SetUp() override {
    clock_.SetDate(2026, 3, 3);
    clock_.Set(14, 5, 0);
  }
};

TEST_F(ErrorLogTest, FailuresWithinTheLimitAnswerFalseAndSuccessTrue) {
  EXPECT_FALSE(dl::WriteErrorLog(0, 2, "SHIP.DAT"));
  clock_.AdvanceMs(2990);
  EXPECT_FALSE(dl::WriteErrorLog(300, 2, "SHIP.DAT"));
  clock_.AdvanceMs(10);  // exactly 3.00 seconds is not more than the limit
  EXPECT_FALSE(dl::WriteErrorLog(300, 2, "SHIP.DAT"));
  clock_.AdvanceMs(60000);
  // A zero code counts as success even a minute past the limit.
  EXPECT_TRUE(dl::WriteErrorLog(300, 0, "SHIP.DAT"));
  // Failures inside the limit leave no caller line and create no ERROR.LOG.
  EXPECT_TRUE(CallerLines().empty());
  EXPECT_FALSE(dir_.ReadFile("ERROR.LOG").has_value());
}

TEST_F(ErrorLogTest, FailureAfterTheLimitShowsLogsAndEnds) {
  dl::WriteErrorLog(0, 0, "");
  clock_.AdvanceMs(3010);
  EXPECT_EQ(HaltCode([] { dl::WriteErrorLog(300, 163, "SHIP.DAT"); }), 0);
  EXPECT_EQ(
      CallerLines(),
      (Lines{"", "  `bERROR`8 `%163 `9with file `!SHIP.DAT `9Strange Ass Error?! (unknown)"}));
  // The stamp uses a 12-hour clock and month-day, then four spaces, then the message with its
  // colour codes left out.
  EXPECT_EQ(dir_.ReadFile("ERROR.LOG"),
            "2:05 PM ON 03-03    ERROR 163 with file SHIP.DAT Strange Ass Error?! (unknown)\r\n");
}

// Starting at 23:59:59.00, the wall clock wraps to 00:00:01.99 after 2.99 s. The limit must still
// count 2.99 s, so only the next step, to 3.01 s, halts.
TEST_F(ErrorLogTest, LimitIsCountedAcrossMidnight) {
  clock_.Set(23, 59, 59, 0);
  dl::WriteErrorLog(0, 0, "");
  clock_.AdvanceMs(2990);  // 00:00:01.99
  EXPECT_FALSE(dl::WriteErrorLog(300, 2, "SHIP.DAT"));
  clock_.AdvanceMs(20);  // 00:00:02.01
  EXPECT_EQ(HaltCode([] { dl::WriteErrorLog(300, 2, "SHIP.DAT"); }), 0);
}

TEST_F(ErrorLogTest, LinesAreAddedToAnExistingLog) {
  dir_.WriteFile("ERROR.LOG", "earlier line\r\n");
  dl::WriteErrorLog(0, 0, "");
  clock_.AdvanceMs(4000);
  EXPECT_NE(HaltCode([] { dl::WriteErrorLog(300, 5, "SHIP.DAT"); }), kReturned);
  // The first halt came at about 14:05:04. A day and a minute later the stamp reads 2:06 PM on the
  // next day.
  clock_.AdvanceMs(24u * 3600u * 1000u);  // the next day, a minute later
  clock_.AdvanceMs(60000);
  dl::WriteErrorLog(0, 0, "");
  clock_.AdvanceMs(3500);
  EXPECT_NE(HaltCode([] { dl::WriteErrorLog(300, 2, "SHIP.DAT"); }), kReturned);
  EXPECT_EQ(dir_.ReadFile("ERROR.LOG"),
            "earlier line\r\n"
            "2:05 PM ON 03-03    ERROR 5 with file SHIP.DAT File access denied\r\n"
            "2:06 PM ON 03-04    ERROR 2 with file SHIP.DAT File not found\r\n");
}

}  // namespace
