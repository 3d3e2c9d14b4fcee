// The scroller's words: the two advert lines that scroll in mode 13h, and the credit line
// written on the text screen at the end.
#pragma once

#include <string_view>

namespace dl {

// Each line ends with three blanks; its last character is never shown, so two of them part the
// repetitions.
extern const std::string_view kFirstAdvert;   // 44 characters, rides the wave
extern const std::string_view kSecondAdvert;  // 100 characters, the rainbow line
extern const std::string_view kCreditLine;

}  // namespace dl
