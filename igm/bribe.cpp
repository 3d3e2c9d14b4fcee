/*
 * Charges kBribe Space Bucks to show another trader's report, after a search over the trader index
 * that offers each living name holding the typed text until the player says yes. The search reads
 * TraderIndex up to TraderCount, so BuildTraderIndex must have filled it first. The charge comes
 * off CurrentTrader in memory, and only once a trader other than the player has been accepted.
 */
#include "igm/bribe.h"

#include <algorithm>
#include <string>

#include "door/host_session.h"
#include "door/line_input.h"
#include "door/more_prompt.h"
#include "door/output.h"
#include "gamedata/trader_file.h"
#include "igm/report.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/text.h"

namespace dl {

bool NameMatches(std::string_view name, std::string_view typed_upper) {
  // Without this an empty string is found in every name, and the first living trader would be
  // offered to a player who typed nothing.
  if (typed_upper.empty()) return false;
  return UpperCase(name).find(typed_upper) != std::string::npos;
}

int32_t FindTrader() {
  PrintLn("");
  PrintLn("  `9(`!full or `%PARTIAL`! name`9)");
  Print("  `9NAME `8: `%");
  const std::string typed = UpperCase(InputLine().view());
  PrintLn("");
  // The index has room for kTraderIndexSize traders; the count never reads past it.
  const int32_t count = std::min<int32_t>(TraderCount(), kTraderIndexSize);
  for (int32_t n = 1; n <= count; ++n) {
    const TraderIndexEntry& entry = TraderIndex()[static_cast<size_t>(n - 1)];
    if (entry.dead != 0 || !NameMatches(entry.name.view(), typed)) continue;
    Print("  `9You mean `!" + entry.name.str() + "`9?  [`!Y`9] `8: ");
    // Any answer but Y moves on to the next match; a Y ends the search at once with that record's
    // number.
    if (GetChoice("YN") == 'Y') {
      PrintLn("`\\");
      return n;
    }
    // Wipes the refused question from the line.
    EraseBack(pc::screen().WhereX());
  }
  Print("  `9Trader not found.");
  return 0;
}

void BribeAttendant() {
  const int16_t me = PlayerNumber();
  PrintLn("`7You quietly ask the attendant, \"`%How much to see someone elses ship report?\"");
  Print("`%I`9t`1'll be 100,000 Space Bucks... `%Pay `9(`%Y`9/`%N`9)`1: ");
  const uint8_t answer = GetChoice("YN");
  PrintLn("");
  if (answer != 'Y') {
    PrintLn("`%Well, of course I was joking with you!");
    return;
  }
  if (CurrentTrader().SpaceBucks() < kBribe) {
    PrintLn("`7Stop bullshitting me around `%PUNK!");
    return;
  }
  const int32_t n = FindTrader();
  // Choosing oneself costs nothing and shows nothing.
  if (n == me) {
    PrintLn("`%Well, that's not illegal! What's the bribe for?");
    return;
  }
  // 0 means no trader was accepted, so nothing is charged and no report is shown.
  if (n > 0) {
    CurrentTrader().SetSpaceBucks(CurrentTrader().SpaceBucks() - kBribe);
    ShowTraderReport(static_cast<int16_t>(n));
  }
}

}  // namespace dl
