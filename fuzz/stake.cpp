// Fuzz target: any bytes as a typed BONES stake and as a typed number. The stake is checked
// against a reading of our own built on std::from_chars; both readers must give back every
// 32-bit value from its decimal text, and agree on texts without a minus sign or a dollar.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "igm/stake.h"
#include "util/numbers.h"

namespace {

int32_t ReferenceStake(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  const std::string_view digits = text.substr(i);
  if (digits.empty()) return 0;
  uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
  if (error != std::errc{} || end != digits.data() + digits.size()) return 0;
  const int64_t value =
      negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
  if (magnitude > (uint64_t{1} << 32) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return 0;
  }
  return static_cast<int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (dl::StakeValue(text) != ReferenceStake(text)) __builtin_trap();

  const bool plain = size <= 255 && text.find_first_of("-$") == std::string_view::npos;
  if (plain && dl::SignedValue(text) != dl::StakeValue(text)) __builtin_trap();

  if (size >= 4) {
    int32_t n = 0;
    std::memcpy(&n, data, sizeof n);
    const std::string decimal = dl::NumberText(n);
    if (dl::StakeValue(decimal) != n) __builtin_trap();
    // Every minus sign is taken out before the digits are read, so the lowest value has no text.
    if (n != std::numeric_limits<int32_t>::min() && dl::SignedValue(decimal) != n) __builtin_trap();
    if (dl::StakeValue("  " + decimal) != n || dl::StakeValue(decimal + " ") != 0) __builtin_trap();
  }
  return 0;
}
