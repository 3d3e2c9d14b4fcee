#include <cstdint>
#include <limits>

#include "igm/bones.h"

namespace dl {

int32_t BonesSettlement(int32_t on_hand, int32_t stake, int32_t attendant, int32_t player) {
  // Worked in 64 bits so that a win near the top of the range cannot wrap to a debt.
  int64_t after = on_hand;
  if (attendant > player) after -= stake;
  if (player > attendant) after += stake;
  if (after > std::numeric_limits<int32_t>::max()) after = std::numeric_limits<int32_t>::max();
  if (after < std::numeric_limits<int32_t>::min()) after = std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(after);
}

}  // namespace dl
