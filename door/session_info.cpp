#include "door/session_info.h"

namespace dl {

SessionInfo& Session() {
  static SessionInfo session;
  return session;
}

}  // namespace dl
