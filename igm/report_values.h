// Values of the trader report that are more than a number: the tactical rating in tenths and
// the organisation's name.
#pragma once

#include <cstdint>
#include <string>

namespace dl {

// The rating is stored in fiftieths: whole units, the dot in colour 2, then one tenths digit,
// truncated (1234 gives 24`2.`%6). A negative rating keeps one minus sign in front
// (-1234 gives -24`2.`%6, -49 gives -0`2.`%9); -1 to -4 round to 0`2.`%0 without a sign.
std::string TacticalRatingText(int16_t rating);

// "Neutral", "Alliance", "Maraken" for 0, 1, 2; "Unknown" for any value the host game has
// not defined.
std::string OrganizationText(uint8_t organization);

}  // namespace dl
