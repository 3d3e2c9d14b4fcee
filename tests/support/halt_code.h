// The exit code of a call that ends the program, for tests in which a halt throws
// (pc::SetHaltThrowsForTests) instead of ending the test process.
#pragma once

#include <functional>

#include "platform/halt.h"

namespace testing_support {

// What HaltCode answers for a call that came back instead of ending the program.
inline constexpr int kReturned = -1;

// Runs the call; the code it halted with, or kReturned when it returned.
inline int HaltCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const pc::Halted& halted) {
    return halted.code;
  }
  return kReturned;
}

}  // namespace testing_support
