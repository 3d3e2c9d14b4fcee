#include "igm/bones.h"

#include <optional>
#include <string>

#include "comm/port_layer.h"
#include "door/line_input.h"
#include "door/output.h"
#include "door/session_info.h"
#include "door/watchdog.h"
#include "gamedata/trader_file.h"
#include "igm/random.h"
#include "igm/stake.h"
#include "util/clock_time.h"
#include "util/colour_text.h"
#include "util/numbers.h"

namespace dl {

namespace {

// The game whose dice are rolling: the end of the program finishes it with the dice it would
// have rolled, so that hanging up on a roll that looks bad keeps nothing back.
struct GameInPlay {
  bool rolling = false;
  int32_t stake = 0;
  std::optional<int32_t> attendant;
  std::optional<int32_t> player;
};

GameInPlay& InPlay() {
  static GameInPlay game;
  return game;
}

// One roll on one line: the announcement, three "Rolling..." half a second apart, the total.
// The total is kept before it is shown, since showing it may end the program.
int32_t Roll(std::string_view announcement, std::optional<int32_t>& total) {
  Print(announcement);
  for (int i = 0; i < 3; ++i) {
    WaitCentiseconds(kRollingPauseCs);
    // A caller who hangs up while the dice roll is let go now; the end settles the game.
    if (!Session().Local && !CarrierPresent()) EndForCarrierLoss();
    Print("Rolling...");
  }
  total = RollThreeDice();
  PrintLn(NumberText(*total) + "!!!");
  return *total;
}

void PlayRolls(int32_t stake) {
  TraderRecord& me = CurrentTrader();
  InPlay() = GameInPlay{true, stake, std::nullopt, std::nullopt};
  const int32_t attendant = Roll("Attendant rolls..", InPlay().attendant);
  const int32_t player = Roll(me.Name().str() + " rolls..", InPlay().player);
  me.SetSpaceBucks(BonesSettlement(me.SpaceBucks(), stake, attendant, player));
  InPlay() = GameInPlay{};
  if (attendant > player) {
    PrintLn("Har matey, hand over me money!");
    PrintLn("You reluctanly hand it over...");
  } else if (player > attendant) {
    PrintLn("Haha lamer! Hand over the Bucks!");
    PrintLn("You realize you may have gone to far, he doesn't look happy!");
    PrintLn("But he hands over the Space Bucks anyway...");
  } else {
    PrintLn("What luck.. scratched er up matey...");
  }
}

void PlayOneGame() {
  ClearScreen();
  PrintLn("`r0`c`r1" + CenterText("`7Playing `%BONES `7With the Attendant", 78) + "`r0`\\`\\");
  Print("`9How much ye bet Matey: `%");
  const int32_t stake = StakeValue(InputLine().view());
  if (stake < 0) {
    PrintLn("`%And how are ye supposed to bet negative Space Bucks?");
  } else if (stake == 0) {
    PrintLn("`%I don't play for mere nothing matey...");
  } else if (stake > CurrentTrader().SpaceBucks()) {
    PrintLn("`%Friggin' swine... you have NO right to try to chip me!");
  } else {
    PlayRolls(stake);
  }
}

}  // namespace

void ResetGameInPlayForTests() {
  InPlay() = GameInPlay{};
}

void SettleUnfinishedGame() {
  GameInPlay& game = InPlay();
  if (!game.rolling) return;
  // The dice still to come are drawn in the order the rolls would have drawn them, silently.
  if (!game.attendant) game.attendant = RollThreeDice();
  if (!game.player) game.player = RollThreeDice();
  TraderRecord& me = CurrentTrader();
  me.SetSpaceBucks(BonesSettlement(me.SpaceBucks(), game.stake, *game.attendant, *game.player));
  game = GameInPlay{};
}

void PlayBones() {
  do {
    PlayOneGame();
    Print("`\\`%P`9l`1ay again `%(`9Y`%/`9N`%): ");
  } while (GetChoice("YN") != 'N');
}

}  // namespace dl
