// Operations on texts written in the colour-code language (a backtick and a code character;
// the code r takes one more): the visible text, the colours alone, centring by visible width.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "util/colour_codes.h"

namespace dl {

// The text without its codes: what the reader sees, so its length is the visible width.
std::string StripCodes(std::string_view text);

// Keeps only the foreground colour codes (1-7, 9, 0, !, @, #, $, %); every other code is
// dropped, and of an r code only the backtick and the r go.
std::string FilterCodes(std::string_view text);

// The text cut after `columns` characters as Print shows them (a code shows nothing, `~ shows
// one backtick); codes before the cut stay, what follows it goes.
std::string CutToColumns(std::string_view text, size_t columns);

// n := (width - visible width) div 2 blanks on each side when n > 0; else the text unchanged.
std::string CenterText(std::string_view text, int16_t width);

}  // namespace dl
