// The exit code of a call that ends the program. In every test a halt throws (the test programs'
// main sees to it) and fails the test, unless the test expects it by calling through HaltCode.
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
