// The seed of a randomised test: DOCKLOG_TEST_SEED when it is set, so that a failure replays
// exactly, else a fresh one. A test puts it in its trace so that a failure prints it.
#pragma once

#include <cstdlib>
#include <random>
#include <string>

namespace testing_support {

inline unsigned TestSeed() {
  if (const char* text = std::getenv("DOCKLOG_TEST_SEED"); text != nullptr && *text != '\0') {
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  }
  return std::random_device{}();
}

// The line a failing test prints to replay itself.
inline std::string SeedTrace(unsigned seed) {
  return "seed " + std::to_string(seed) +
         " (replay with DOCKLOG_TEST_SEED=" + std::to_string(seed) + ")";
}

}  // namespace testing_support
