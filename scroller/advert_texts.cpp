/*
 * The scroller's fixed texts: two advert lines scrolled in graphics mode, and a credit line
 * printed on the text screen at the end.
 */
#include "scroller/advert_texts.h"

namespace dl {

const std::string_view kFirstAdvert = "Visit the planet office, trade the stars!   ";
const std::string_view kSecondAdvert =
    "Rename your ship, bribe the attendant, roll the BONES... "
    "call the board tonight and fly with us!!   ";
const std::string_view kCreditLine = "Docklog advert scroller - see you among the stars, trader.";

}  // namespace dl
