// Trader files for the game data's tests, of noise traders.
#pragma once

#include <cstdint>
#include <string>

#include "gamedata/trader_record.h"
#include "tests/support/trader_builder.h"

namespace gamedata_test {

using testing_support::NoiseTrader;

inline std::string Bytes(const dl::TraderRecord& t) {
  return std::string(reinterpret_cast<const char*>(t.bytes.data()), t.bytes.size());
}

inline std::string TraderFile(int count) {
  std::string file;
  for (int n = 1; n <= count; ++n) file += Bytes(NoiseTrader(n, "Trader " + std::to_string(n)));
  return file;
}

}  // namespace gamedata_test
