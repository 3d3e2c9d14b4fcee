// The scroller's words: the two advert lines and the credit line shown in text mode at the end.
#pragma once

#include <string_view>

namespace dl {

// Each line ends with three blanks; its last character is never shown, so two of them part the
// repetitions.
extern const std::string_view kFirstAdvert;   // 44 characters, rides the wave
extern const std::string_view kSecondAdvert;  // 100 characters, the rainbow line
extern const std::string_view kCreditLine;

}  // namespace dl
