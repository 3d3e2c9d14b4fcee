/*
 * Pins the helpers of util/text.h with table-driven cases, each printing its input on failure. The
 * cases cover case folding of ASCII letters only, left and right trimming, and trimming of control
 * characters. They also cover padding, reversing, and picking the n-th blank-separated word or the
 * rest of the text from it. Empty and all-blank inputs and the 255-character ceiling are covered.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/text.h"

namespace {

struct TextCase {
  const char* text;
  const char* result;
};

TEST(Text, UpperCaseLeavesEverythingButLettersAlone) {
  EXPECT_EQ(dl::UpperCase("abc xyz 123 `%"), "ABC XYZ 123 `%");
  EXPECT_EQ(dl::UpperCase("\x82\xe1z"), "\x82\xe1Z");  // characters above 127 stay
}

TEST(Text, TrimLeftKeepsATextOfBlanksOnly) {
  const TextCase cases[] = {{"  ab ", "ab "}, {"ab", "ab"}, {"   ", "   "}, {"", ""}};
  for (const TextCase& c : cases) EXPECT_EQ(dl::TrimLeft(c.text), c.result) << c.text;
}

// On text of blanks only, a run of two or more leaves one blank, while a single blank becomes
// empty text.
TEST(Text, TrimRightStopsAtOneBlank) {
  const TextCase cases[] = {
      {"A  ", "A"}, {"  ", " "}, {" ", ""}, {"    ", " "}, {"", ""}, {" A B ", " A B"}, {"A", "A"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(dl::TrimRight(c.text), c.result) << c.text;
}

TEST(Text, TrimTrailingDropsControlCharactersToo) {
  EXPECT_EQ(dl::TrimTrailing("C:\\GAME \t\r\n"), "C:\\GAME");
  EXPECT_EQ(dl::TrimTrailing(" \x01 "), "");
  EXPECT_EQ(dl::TrimTrailing(" x"), " x");
}

TEST(Text, PadRightAndReverse) {
  EXPECT_EQ(dl::PadRight("ab", 5), "ab   ");
  EXPECT_EQ(dl::PadRight("abcdef", 5), "abcdef");
  // A negative width leaves the text as it is.
  EXPECT_EQ(dl::PadRight("ab", -3), "ab");
  // A width above 255 gives 255 characters, not the width asked for.
  EXPECT_EQ(dl::PadRight("ab", 1000).size(), 255u);
  EXPECT_EQ(dl::ReverseText("abc"), "cba");
  EXPECT_EQ(dl::ReverseText("x"), "x");
}

struct WordCase {
  const char* text;
  int16_t n;
  const char* word;
  const char* words_from;
};

// Word 0 and any word past the last give empty text; WordsFrom drops trailing blanks but keeps
// inner runs of blanks.
TEST(Text, WordAtAndWordsFrom) {
  const WordCase cases[] = {
      {"   ONE  TWO", 2, "TWO", "TWO"},
      {"   ONE  TWO", 3, "", ""},
      {"   ONE  TWO", 1, "ONE", "ONE  TWO"},
      {"@MESSAGE 12 hello there  ", 3, "hello", "hello there"},
      {"single", 1, "single", "single"},
      {"    ", 1, "", ""},
      {"", 1, "", ""},
      {"a b", 0, "", ""},
  };
  for (const WordCase& c : cases) {
    EXPECT_EQ(dl::WordAt(c.text, c.n), c.word) << c.text << " " << c.n;
    EXPECT_EQ(dl::WordsFrom(c.text, c.n), c.words_from) << c.text << " " << c.n;
  }
}

// Each of these cuts a 300-character result to 255.
TEST(Text, ResultsAreCutAt255) {
  const std::string long_text(300, 'a');
  EXPECT_EQ(dl::UpperCase(long_text), std::string(255, 'A'));
  EXPECT_EQ(dl::WordAt(long_text, 1).size(), 255u);
  EXPECT_EQ(dl::WordsFrom(long_text, 1).size(), 255u);
}

}  // namespace
