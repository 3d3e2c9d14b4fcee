#include "util/numbers.h"

#include <limits>

#include "util/text.h"

namespace dl {

std::string NumberText(int32_t n) {
  return std::to_string(n);
}

std::string CommaNumber(int32_t n) {
  const std::string s = NumberText(n);
  if (s.size() < 4) return s;
  const bool negative = s[0] == '-';
  const std::string_view digits = std::string_view(s).substr(negative ? 1 : 0);
  std::string out = negative ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string TwoDigits(uint16_t n) {
  std::string s = std::to_string(n);
  if (s.size() == 1) s.insert(s.begin(), '0');
  return s;
}

std::string BoolText(bool b) {
  return b ? "TRUE" : "FALSE";
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// "$" and up to eight hexadecimal digits: the 32 bits as they stand, so $FFFFFFFF is -1.
bool ReadHexBits(std::string_view s, bool negative, int32_t& value) {
  if (s.empty()) return false;
  uint32_t bits = 0;
  size_t digits = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0) return false;
    if (bits == 0 && d == 0) continue;  // leading zeros take no room
    if (++digits > 8) return false;
    bits = bits << 4 | static_cast<uint32_t>(d);
  }
  value = static_cast<int32_t>(negative ? 0u - bits : bits);
  return true;
}

// Digits of the base collected as a magnitude in 64 bits, so a long run of digits stops at the
// range check; a negative number may reach 2^31.
bool ReadMagnitude(std::string_view s, int base, bool negative, int32_t& value) {
  if (s.empty()) return false;
  const int64_t limit = negative ? -int64_t{std::numeric_limits<int32_t>::min()}
                                 : int64_t{std::numeric_limits<int32_t>::max()};
  int64_t magnitude = 0;
  for (char c : s) {
    const int d = HexDigit(c);
    if (d < 0 || d >= base) return false;
    magnitude = magnitude * base + d;
    if (magnitude > limit) return false;
  }
  value = static_cast<int32_t>(negative ? -magnitude : magnitude);
  return true;
}

}  // namespace

bool ReadWholeNumber(std::string_view text, int32_t& value, HexRange hex) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const bool is_hex = i < text.size() && text[i] == '$';
  if (is_hex) ++i;
  const std::string_view digits = text.substr(i);
  if (is_hex && hex == HexRange::kWrapsIntoSign) return ReadHexBits(digits, negative, value);
  return ReadMagnitude(digits, is_hex ? 16 : 10, negative, value);
}

int32_t SignedValue(std::string_view text) {
  std::string s(CutText(text));
  bool minus_seen = false;
  // The walk covers the positions the text had at the start; after a deletion the character
  // that moves into the position is passed over.
  const size_t start_length = s.size();
  for (size_t i = 0; i < start_length && i < s.size(); ++i) {
    if (s[i] == '-') {
      s.erase(i, 1);
      minus_seen = true;
    }
  }
  int32_t value = 0;
  if (!ReadWholeNumber(s, value)) value = 0;
  if (!minus_seen) return value;
  // Two minus signs in a row leave one for the reader: "--2147483648" must not overflow here.
  return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}

}  // namespace dl
