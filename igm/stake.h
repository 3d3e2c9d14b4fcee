// The stake of a BONES game as the player typed it: the number reading of the Pascal run
// time, where anything that is not one whole number counts as nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

// Leading blanks are skipped; then an optional + or -; then decimal digits, or $ and
// hexadecimal digits in either case. The text must end there and the value must fit in
// a signed 32-bit number; any other text (empty, trailing blanks, letters) gives 0.
int32_t StakeValue(std::string_view text);

}  // namespace dl
