// Plain text operations of both programs: case, blanks at either end, padding, reversal and
// the splitting of a line into words. Results are cut at 255 characters like every text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// The longest text; longer results are cut here.
constexpr size_t kMaxTextLength = 255;

// The first 255 characters of a text.
std::string_view CutText(std::string_view text);

// a to z become A to Z; every other character, those above 127 included, stays.
std::string UpperCase(std::string_view text);

// Leading blanks removed, unless the text is blanks only: then it stays as it is.
std::string TrimLeft(std::string_view text);

// Trailing blanks removed, stopping at one blank: "A  " gives "A", "  " gives " " and " " "".
std::string TrimRight(std::string_view text);

// Characters of code 32 or less removed from the end.
std::string TrimTrailing(std::string_view text);

// Blanks appended until the text is at least width long.
std::string PadRight(std::string_view text, int32_t width);

std::string ReverseText(std::string_view text);

// The n-th word (from 1) of the text; words are runs of characters other than blanks.
// Empty when there are fewer than n words.
std::string WordAt(std::string_view text, int16_t n);

// The n-th word and everything after it to the end of the trimmed text.
std::string WordsFrom(std::string_view text, int16_t n);

}  // namespace dl
