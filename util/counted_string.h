// CountedString<N>: a length byte and N character bytes, the form of every text in memory and in
// the host game's record files. The length never exceeds N; longer texts are cut.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dl {

template <size_t N>
struct CountedString {
  static_assert(N >= 1 && N <= 255, "a counted string holds 1 to 255 characters");
  static constexpr size_t kCapacity = N;
  static constexpr size_t kBytes = N + 1;  // size in a record file

  uint8_t length = 0;
  std::array<char, N> chars{};

  CountedString() = default;
  CountedString(std::string_view text) { Assign(text); }  // NOLINT: texts convert freely
  CountedString(const char* text) { Assign(text); }       // NOLINT

  void Assign(std::string_view text) {
    length = static_cast<uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length, chars.data());
  }
  std::string_view view() const { return std::string_view(chars.data(), length); }
  std::string str() const { return std::string(view()); }
  size_t size() const { return length; }
  bool empty() const { return length == 0; }
  char operator[](size_t i) const { return chars[i]; }

  // Byte-exact record form: the length byte, then all N character bytes as they are held.
  void StoreTo(uint8_t* out) const {
    out[0] = length;
    std::memcpy(out + 1, chars.data(), N);
  }
  // Reads the record form; a length byte above N is taken as N.
  void LoadFrom(const uint8_t* in) {
    length = static_cast<uint8_t>(std::min<size_t>(in[0], N));
    std::memcpy(chars.data(), in + 1, N);
  }

  friend bool operator==(const CountedString& a, const CountedString& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const CountedString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const CountedString& a, const char* b) { return a.view() == b; }
};

// Texts without a stated capacity hold up to 255 characters.
using Text = CountedString<255>;

}  // namespace dl
