// BONES: three dice each against the attendant, for a stake of the player's Space Bucks.
#pragma once

#include <cstdint>

namespace dl {

// The wait between two "Rolling..." of a roll, in hundredths of a second.
constexpr int32_t kRollingPauseCs = 50;

// Plays games until the player declines another. Run by the menu's hidden key P.
void PlayBones();

// A game whose dice were still rolling when the program began to end is finished with the dice
// it would have rolled and its stake settled, without waits or output. SaveOnExit runs it.
void SettleUnfinishedGame();
// No game in play, as at load (a part of ResetIgmStateForTests).
void ResetGameInPlayForTests();

// The player's money after one game: the higher total takes the stake, equal totals leave
// it. A win stops at the largest signed 32-bit amount instead of wrapping negative.
int32_t BonesSettlement(int32_t on_hand, int32_t stake, int32_t attendant, int32_t player);

}  // namespace dl
