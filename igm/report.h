// The one-screen report of a trader's ship and statistics in two columns, for the player's
// own record or, after a bribe, for another trader's.
#pragma once

#include <cstdint>

namespace dl {

// The right column stands at this screen column, from the fifth screen line down.
constexpr int kRightColumn = 40;
constexpr int kFirstColumnRow = 5;

// Saves the player's record, shows trader n's report and leaves the player's record,
// freshly read, in CurrentTrader. The number is taken whole: a player beyond record 255 sees
// their own report, not that of the record 256 places earlier.
void ShowTraderReport(int16_t n);

// True while the report has another trader's values in CurrentTrader; an end of the
// program then saves the player's own copy instead.
bool ReportBorrowsCurrentTrader();
// Puts the player's own record back into CurrentTrader when a report has borrowed it.
void ReturnBorrowedTrader();
// No record held, CurrentTrader left as it is (a part of ResetIgmStateForTests).
void ResetHeldPlayerForTests();

}  // namespace dl
