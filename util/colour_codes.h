// The colour-code language: a backtick and a code character. One table of the codes that set a
// colour, and, beside it, the places that read a code differently, each named.
#pragma once

#include <string_view>

namespace dl {

constexpr char kCodeMark = '`';
// `r and one more character, a digit: the background.
constexpr char kBackgroundCode = 'r';

struct ColourCode {
  char code;
  int colour;  // 0-15 the PC text colours, 16-31 the colour (n - 16) blinking
};

constexpr ColourCode kColourCodes[] = {
    {'*', 0},  {'1', 1},  {'2', 2},  {'3', 3},  {'4', 4},  {'5', 5},  {'6', 6},
    {'7', 7},  {'8', 8},  {'9', 9},  {'0', 10}, {'!', 11}, {'@', 12}, {'#', 13},
    {'$', 14}, {'%', 15}, {'b', 20}, {'y', 30}, {'^', 31},
};

// The colour of a code character, -1 when it sets none.
int ColourOfCode(char code);

// Named exceptions to the table, each pinned by its reader's tests:
// The local screen's writer (sysop screens, installer) knows neither `y nor `^, and takes 8 as
// a background digit too (black again: the background keeps three bits).
constexpr std::string_view kCodesTheLocalScreenLacks = "y^";
constexpr char kLastDoorBackgroundDigit = '7';
constexpr char kLastLocalBackgroundDigit = '8';
// FilterCodes keeps the colours up to 15 but for `* and `8.
constexpr std::string_view kCodesTheFilterDrops = "*8";
// StripCodes takes a digit after `R as after `r.
constexpr char kStripsBackgroundCodeToo = 'R';

}  // namespace dl
