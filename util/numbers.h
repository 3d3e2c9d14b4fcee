// Numbers as texts and texts as numbers: decimal, comma groups, two digits, TRUE/FALSE, and the
// reading of a number typed by a caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Decimal, a minus sign for negatives, no padding.
std::string NumberText(int32_t n);

// Decimal with a comma between groups of three digits once the text has four characters or
// more: 1234567 gives 1,234,567, -1234 gives -1,234, and 999 stays 999.
std::string CommaNumber(int32_t n);

// Decimal with a leading 0 when there is only one digit: 7 gives 07.
std::string TwoDigits(uint16_t n);

std::string BoolText(bool b);

// How a "$" hexadecimal number is held to the signed 32-bit range.
enum class HexRange : uint8_t {
  kWrapsIntoSign,  // up to eight digits, the 32 bits as they stand: $FFFFFFFF is -1
  kSigned,         // range-checked as decimal is: $FFFFFFFF is no number (the BONES stake)
};

// A whole number: optional leading blanks, one optional sign, then decimal digits or "$" and
// hexadecimal digits in either case, nothing after. False, the value untouched, for anything
// else, a decimal value outside the signed 32-bit range included.
bool ReadWholeNumber(std::string_view text, int32_t& value,
                     HexRange hex = HexRange::kWrapsIntoSign);

// Every minus sign anywhere in the text makes the number negative; what is left must be a whole
// number, decimal or "$" and hexadecimal, leading blanks allowed; anything else gives 0. A
// decimal number beyond the signed 32-bit range is no valid number either and gives 0.
int32_t SignedValue(std::string_view text);

}  // namespace dl
