#include <gtest/gtest.h>

#include <string>

#include "util/colour_text.h"

namespace {

struct CodeCase {
  const char* text;
  const char* result;
  const char* note;
};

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

TEST(CenterText, PadsByVisibleWidth) {
  const std::string twenty(20, 'x');
  EXPECT_EQ(dl::CenterText(twenty, 78), std::string(29, ' ') + twenty + std::string(29, ' '));
  const std::string coloured = "`%" + twenty + "`9";
  EXPECT_EQ(dl::CenterText(coloured, 78),
            std::string(29, ' ') + coloured + std::string(29, ' '));   // codes do not count
  EXPECT_EQ(dl::CenterText(twenty, 21), twenty);                       // n is 0
  EXPECT_EQ(dl::CenterText(twenty, 10), twenty);                       // wider than the width
  EXPECT_EQ(dl::CenterText("ab", 7), "  ab  ");                        // odd room rounds down
  EXPECT_EQ(dl::CenterText(std::string(200, 'y'), 500).size(), 255u);  // cut at 255
}

}  // namespace
