// PLACEHOLDER body of UpdateStatusLine; the state is real.
#include "door/status_line.h"

namespace dl {

StatusLineState& StatusLine() {
  static StatusLineState state;
  return state;
}

void UpdateStatusLine() {}

}  // namespace dl
