// Trader records for tests: every byte noise that depends only on the trader's number, so
// that carrying the host game's bytes through unchanged is checked byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gamedata/trader_record.h"

namespace gamedata_test {

// A trader whose every byte is noise from its number, with a readable name.
inline dl::TraderRecord NoiseTrader(int number, std::string_view name, uint8_t dead = 0) {
  dl::TraderRecord t;
  uint32_t state = static_cast<uint32_t>(number) * 2654435761u + 12345u;
  for (uint8_t& b : t.bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  t.SetName(name);
  t.SetDead(dead);
  return t;
}

inline std::string Bytes(const dl::TraderRecord& t) {
  return std::string(reinterpret_cast<const char*>(t.bytes.data()), t.bytes.size());
}

inline std::string TraderFile(int count) {
  std::string file;
  for (int n = 1; n <= count; ++n) file += Bytes(NoiseTrader(n, "Trader " + std::to_string(n)));
  return file;
}

}  // namespace gamedata_test
