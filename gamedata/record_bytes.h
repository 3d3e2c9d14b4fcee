// Little-endian integers and counted strings at fixed offsets of a record held as bytes, so
// that every byte nobody interprets stays exactly as the file had it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "util/counted_string.h"

namespace dl {

inline int32_t GetInt32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                              uint32_t{p[3]} << 24);
}
inline void PutInt32(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline int16_t GetInt16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
inline void PutInt16(uint8_t* p, int16_t value) {
  const auto v = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

template <size_t N>
CountedString<N> GetCounted(const uint8_t* p) {
  CountedString<N> s;
  s.LoadFrom(p);
  return s;
}

// Stores the length byte and the characters only: the bytes after the text stay as they were.
template <size_t N>
void PutCounted(uint8_t* p, std::string_view text) {
  const size_t length = std::min(text.size(), N);
  p[0] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) p[1 + i] = static_cast<uint8_t>(text[i]);
}

}  // namespace dl
