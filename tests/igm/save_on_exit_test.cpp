/*
 * Checks that the exit procedure set up by InstallSaveOnExit writes the player's trader record
 * back to the trader file when the program ends. Some tests end with a direct pc::Halt and others
 * halt when the screen shows a chosen prompt partway through a flow. Each test writes the standard
 * traders with a given balance and installs the save. It then runs the flow under HaltCode, which
 * returns the code the end finished with, and compares TraderOnDisk against the records first
 * written, byte for byte.
 */
#include <string>

#include "door/host_session.h"
#include "gamedata/trader_file.h"
#include "igm/bribe.h"
#include "igm/docklog_flow.h"
#include "igm/main_menu.h"
#include "igm/random.h"
#include "igm/report.h"
#include "platform/halt.h"
#include "tests/igm/igm_fixture.h"
#include "tests/support/halt_code.h"

namespace dl {
namespace {

using SaveOnExitTest = IgmTest;
using testing_support::HaltCode;

TEST_F(SaveOnExitTest, AnEndWritesThePlayersRecordBack) {
  WriteStandardTraders(5000);
  InstallSaveOnExit();
  CurrentTrader().SetSpaceBucks(1234);
  // Halting runs the installed exit procedure, so the 1234 set in memory must reach the file.
  EXPECT_EQ(HaltCode([] { pc::Halt(0); }), 0);
  TraderRecord expected = written()[0];
  expected.SetSpaceBucks(1234);
  EXPECT_EQ(TraderOnDisk(1).bytes, expected.bytes);
  for (int n = 2; n <= 5; ++n) EXPECT_EQ(TraderOnDisk(n).bytes, written()[n - 1].bytes);
}

TEST_F(SaveOnExitTest, AFeeTakenBeforeAnEndIsSaved) {
  WriteStandardTraders(5000);
  InstallSaveOnExit();
  Type("YY");
  screen_.HaltWhenShown("Your Name: ");
  EXPECT_EQ(HaltCode([] { MainMenu(); }), 0);
  // The flow took 1000 from the 5000 before the name prompt appeared, and that 4000 is what the
  // end must save.
  EXPECT_EQ(TraderOnDisk(1).SpaceBucks(), 4000);
  EXPECT_EQ(TraderOnDisk(1).Name(), "Captain Vex");
}

TEST_F(SaveOnExitTest, ABonesResultBeforeAnEndIsSaved) {
  WriteStandardTraders(5000);
  InstallSaveOnExit();
  // A seed from which the player's roll beats the attendant's.
  for (uint32_t seed = 1;; ++seed) {
    // Each seed is tried by rolling the attendant's dice and then the player's, and the search
    // stops at the first seed where the player's roll is higher.
    RandSeed() = seed;
    const int32_t attendant = RollThreeDice();
    if (RollThreeDice() > attendant) {
      // The seed is set again because the two probe rolls moved it on, and the game must replay
      // those same rolls.
      RandSeed() = seed;
      break;
    }
  }
  Type("P100\r");
  screen_.HaltWhenShown("Play again");
  EXPECT_EQ(HaltCode([] { MainMenu(); }), 0);
  // The won stake of 100 is added to the 5000 the player started with.
  EXPECT_EQ(TraderOnDisk(1).SpaceBucks(), 5100);
}

// Where the output stands when the line goes: in the middle of the other trader's report.
const char* const kEndPoints[] = {"Mark's Statistics", "Experience", "Ship Name",
                                  "Torpedo Bays Loaded   : -1"};

TEST_F(SaveOnExitTest, AnEndDuringAnotherTradersReportKeepsThatTradersValuesOffThePlayer) {
  for (const char* end_point : kEndPoints) {
    SCOPED_TRACE(end_point);
    WriteStandardTraders(300000);
    NextCase();
    // Clearing the exit procedures before each end point leaves one save in the chain per case, so
    // an earlier case's procedure cannot run again.
    pc::ClearExitProcsForTests();
    InstallSaveOnExit();
    Type("Ymark\r\r");
    screen_.HaltWhenShown(end_point);
    EXPECT_EQ(HaltCode([] { BribeAttendant(); }), 0);
    TraderRecord expected = written()[0];
    // The player started with 300000 and paid 100000 before the report began, so 200000 is theirs;
    // any other value means the reported trader's record was saved in the player's place.
    expected.SetSpaceBucks(200000);
    EXPECT_EQ(TraderOnDisk(1).bytes, expected.bytes) << "the player's record was overwritten";
    EXPECT_EQ(TraderOnDisk(2).bytes, written()[1].bytes);
    // After the end the report no longer holds the current-trader slot, and the player's own name
    // is back in it.
    EXPECT_FALSE(ReportBorrowsCurrentTrader());
    EXPECT_EQ(CurrentTrader().Name(), "Captain Vex");
  }
}

TEST_F(SaveOnExitTest, AFailingSaveEndsTheProgramOnceWithItsCode) {
  WriteStandardTraders(5000);
  InstallSaveOnExit();
  // judged by the code the save ends with
  (void)dir_.dos().Delete("TRADER.DAT");
  EXPECT_EQ(HaltCode([] { pc::Halt(0); }), 1);
  const std::string plain = Shown();
  const size_t first = plain.find("TRADER.DAT not found!");
  ASSERT_NE(first, std::string::npos);
  // Searching again from just past the first message proves it was shown once.
  EXPECT_EQ(plain.find("TRADER.DAT not found!", first + 1), std::string::npos)
      << "the exit procedure ran a second time";
  // The chain is spent: another end writes nothing and creates no file.
  EXPECT_EQ(HaltCode([] { pc::Halt(0); }), 0);
  EXPECT_FALSE(dir_.ReadFile("TRADER.DAT").has_value());
}

}  // namespace
}  // namespace dl
