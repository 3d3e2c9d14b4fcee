#include "igm/stake.h"

#include "util/numbers.h"

namespace dl {

int32_t StakeValue(std::string_view text) {
  int32_t value = 0;
  // The stake's one rule of its own: hexadecimal is held to the signed range as decimal is.
  return ReadWholeNumber(text, value, HexRange::kSigned) ? value : 0;
}

}  // namespace dl
