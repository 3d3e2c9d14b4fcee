/*
 * Checks the backtick colour-code helpers: StripCodes removes codes entirely, FilterCodes keeps
 * only foreground colour codes, CutToColumns cuts by printing width and CenterText pads by it.
 * Each table case carries a note that is printed when it fails.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/colour_text.h"

namespace {

struct CodeCase {
  const char* text;
  const char* result;
  const char* note;
};

// An r or R code also takes the character after it, so `r1 is three characters; every other code
// is two, and a code cut short at the end is dropped.
TEST(StripCodes, DropsEveryCodeAndTheDigitOfR) {
  const CodeCase cases[] = {
      {"`r1`%HELLO", "HELLO", "r takes three characters, % two"},
      {"`R3x", "x", "capital R takes its digit too"},
      {"plain", "plain", "no codes"},
      {"a``b", "ab", "two backticks are one code"},
      {"ab`", "ab", "a backtick at the end goes"},
      {"ab`r", "ab", "an r code cut short at the end"},
      {"`~x", "x", "the literal backtick code counts as a code too"},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(dl::StripCodes(c.text), c.result) << c.note;
}

// Unlike StripCodes, FilterCodes removes only the backtick and r of an r code and leaves its digit
// as text; codes outside the kept list, such as 8 and c, go whole.
TEST(FilterCodes, KeepsOnlyForegroundColours) {
  const CodeCase cases[] = {
      {"`4a`%b", "`4a`%b", "4 and % are foreground colours"},
      {"`8a", "a", "8 is not among them"},
      {"`r1a", "1a", "the backtick and r go, the digit stays"},
      {"`ca`!b", "a`!b", "c goes"},
      {"`1`2`3`4`5`6`7`9`0`!`@`#`$`%", "`1`2`3`4`5`6`7`9`0`!`@`#`$`%", "every kept code"},
      {"x`", "x", "a lone backtick at the end"},
  };
  for (const CodeCase& c : cases) EXPECT_EQ(dl::FilterCodes(c.text), c.result) << c.note;
}

TEST(CutToColumns, KeepsTheCharactersPrintShowsUpToTheWidth) {
  struct CutCase {
    const char* text;
    size_t columns;
    const char* result;
    const char* note;
  };
  const CutCase cases[] = {
      {"abcdef", 4, "abcd", "plain text"},
      {"abc", 4, "abc", "short enough: unchanged"},
      {"`%ab`2cd", 3, "`%ab`2c", "codes show nothing and stay"},
      {"ab`r1cd", 3, "ab`r1c", "r takes its digit"},
      {"a`~bc", 2, "a`~", "the literal backtick takes a column"},
      {"abc`", 3, "abc`", "a text that fits keeps its last backtick"},
      {"abcd`%", 4, "abcd`%", "codes after the last column that fits stay"},
      {"abcd", 0, "", "no room at all"},
  };
  // Counting stops at the width's last printing character; codes after it stay up to the next
  // printing character, so "abcd`%" at 4 keeps its `%.
  for (const CutCase& c : cases) {
    EXPECT_EQ(dl::CutToColumns(c.text, c.columns), c.result) << c.note;
  }
}

TEST(CenterText, PadsByVisibleWidth) {
  const std::string twenty(20, 'x');
  // (78 − 20) / 2 = 29 spaces on each side.
  EXPECT_EQ(dl::CenterText(twenty, 78), std::string(29, ' ') + twenty + std::string(29, ' '));
  const std::string coloured = "`%" + twenty + "`9";
  EXPECT_EQ(dl::CenterText(coloured, 78),
            std::string(29, ' ') + coloured + std::string(29, ' '));   // codes do not count
  EXPECT_EQ(dl::CenterText(twenty, 21), twenty);                       // n is 0
  EXPECT_EQ(dl::CenterText(twenty, 10), twenty);                       // wider than the width
  // (7 − 2) / 2 = 2 spaces on each side, so the result is 6 wide, one short of 7.
  EXPECT_EQ(dl::CenterText("ab", 7), "  ab  ");                        // odd room rounds down
  // 200 characters with 150 spaces on each side would be 500; the result stops at 255 characters.
  EXPECT_EQ(dl::CenterText(std::string(200, 'y'), 500).size(), 255u);  // cut at 255
}

}  // namespace
