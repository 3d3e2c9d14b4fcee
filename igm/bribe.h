// The attendant's bribe: 100,000 Space Bucks to see another trader's report, and the search
// that finds that trader by a full or partial name.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

constexpr int32_t kBribe = 100000;

// Asks for the bribe, finds a trader and shows the report. Run by the menu's key B.
void BribeAttendant();

// Offers each living trader whose name holds the typed text, in record order, until the
// player accepts one. Answers the accepted trader's number, or 0.
int32_t FindTrader();

// True when the upper-cased name holds the upper-cased typed text; an empty text is in no
// name.
bool NameMatches(std::string_view name, std::string_view typed_upper);

}  // namespace dl
