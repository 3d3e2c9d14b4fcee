// Answers typed by the caller: one key from a set of choices, a line with echo and backspace,
// and the stacked commands that let a caller type several answers at once, separated by ";".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/counted_string.h"

namespace dl {

// Waits for one of the characters of the set (any case) and answers it upper-cased; Enter
// answers the first character of the set.
uint8_t GetChoice(std::string_view choices);
// GetKey with everything but backspace, tab, Enter and printable characters made a full stop.
uint8_t GetLineKey();
// One typed line, or the next stacked command, echoed as if typed. Ends with a line end.
Text InputLine();
// The stacked commands up to the first ";"; the rest stays stacked.
std::string TakeStackedCommand();

}  // namespace dl
