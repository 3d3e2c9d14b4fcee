// One reset for the whole program: a test process runs many sessions, and one that ended in the
// middle of things must leave nothing for the next, the IGM's own state included.
#include "igm/program_state.h"

#include "comm/fossil.h"
#include "comm/port_layer.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/session_start.h"
#include "gamedata/game_files.h"
#include "gamedata/trader_file.h"
#include "igm/bones.h"
#include "igm/random.h"
#include "igm/report.h"
#include "platform/halt.h"
#include "tests/igm/igm_fixture.h"
#include "tests/support/halt_code.h"

namespace dl {
namespace {

using ProgramStateTest = IgmTest;

// A seed from which the player's three dice beat the attendant's.
uint32_t PlayerWinsSeed() {
  for (uint32_t seed = 1;; ++seed) {
    RandSeed() = seed;
    const int32_t attendant = RollThreeDice();
    const int32_t player = RollThreeDice();
    if (player > attendant) return seed;
  }
}

TEST_F(ProgramStateTest, ASessionEndedMidGameAndMidReportLeavesNothingBehind) {
  WriteStandardTraders(5000);
  // No exit procedure: the end leaves the dice rolling and the player's record held.
  RandSeed() = PlayerWinsSeed();
  Type("700\r");
  screen_.HaltWhenShown("Rolling...");
  EXPECT_THROW(PlayBones(), pc::Halted);
  NextCase();
  screen_.HaltWhenShown("Experience");
  EXPECT_EQ(testing_support::HaltCode([] { ShowTraderReport(2); }), 0);
  ASSERT_TRUE(ReportBorrowsCurrentTrader());
  SelectFossil();
  FossilPortIndex() = 3;
  SetGameSettingsLoaded(true);

  ResetProgramStateForTests();

  EXPECT_FALSE(ReportBorrowsCurrentTrader());
  EXPECT_EQ(RandSeed(), 0u);
  EXPECT_FALSE(Session().Local);
  EXPECT_FALSE(DoorOutput().EchoOn);
  EXPECT_NE(&PortLayerSettings(), static_cast<const PortSettings*>(&Session()));
  EXPECT_EQ(PortLayer().driver, &UartSerialDriver());
  EXPECT_EQ(FossilPortIndex(), 0);
  EXPECT_EQ(TraderCount(), 0);
  EXPECT_FALSE(GameSettingsLoaded());
  // The next session's end has no game of the last one to settle.
  NextCase();
  WriteStandardTraders(5000);
  SettleUnfinishedGame();
  EXPECT_EQ(CurrentTrader().SpaceBucks(), 5000);
}

}  // namespace
}  // namespace dl
