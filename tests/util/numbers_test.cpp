#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "util/numbers.h"

namespace {

struct NumberCase {
  int32_t n;
  const char* plain;
  const char* commas;
};

TEST(Numbers, PlainAndCommaGroups) {
  const NumberCase cases[] = {
      {0, "0", "0"},
      {7, "7", "7"},
      {999, "999", "999"},
      {1000, "1000", "1,000"},
      {-1234, "-1234", "-1,234"},  // a minus sign is never followed by a comma
      {-123456, "-123456", "-123,456"},
      {-999, "-999", "-999"},  // four characters, but only three digits
      {1234567, "1234567", "1,234,567"},
      {std::numeric_limits<int32_t>::max(), "2147483647", "2,147,483,647"},
      {std::numeric_limits<int32_t>::min(), "-2147483648", "-2,147,483,648"},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(dl::NumberText(c.n), c.plain);
    EXPECT_EQ(dl::CommaNumber(c.n), c.commas) << c.n;
  }
}

TEST(Numbers, TwoDigitsAndBoolText) {
  EXPECT_EQ(dl::TwoDigits(0), "00");
  EXPECT_EQ(dl::TwoDigits(7), "07");
  EXPECT_EQ(dl::TwoDigits(12), "12");
  EXPECT_EQ(dl::TwoDigits(123), "123");
  EXPECT_EQ(dl::BoolText(true), "TRUE");
  EXPECT_EQ(dl::BoolText(false), "FALSE");
}

struct ValueCase {
  const char* text;
  int32_t value;
};

TEST(SignedValue, MinusSignsAnywhereAndInvalidText) {
  const ValueCase cases[] = {
      {"-5", -5},
      {"5-", -5},
      {"12", 12},
      {"abc", 0},
      {"", 0},
      {"   42", 42},  // leading blanks are skipped
      {"42 ", 0},     // a trailing blank makes it no number
      {"4-2", -42},   // the sign goes wherever it stood
      {"+7", 7},
      {"1x", 0},
      {"--5", 5},   // the second sign slides into the first's place and is passed over
      {"-5-", -5},  // every sign that is looked at is deleted
      {"1-2-3", -123},
      {"$1F", 31},    // hexadecimal after a dollar sign
      {"$-1F", -31},  // the sign goes, the dollar stays in front
      {"$", 0},
      {"$1G", 0},
      {"$FFFFFFFF", -1},  // eight digits are the 32 bits as they stand
      {"$100000000", 0},  // a ninth digit does not fit
      {"2147483647", 2147483647},
      {"-2147483647", -2147483647},
  };
  for (const ValueCase& c : cases) EXPECT_EQ(dl::SignedValue(c.text), c.value) << c.text;
}

TEST(SignedValue, LongDigitRunsGiveZeroWithoutOverflow) {
  EXPECT_EQ(dl::SignedValue("2147483648"), 0);
  EXPECT_EQ(dl::SignedValue("-2147483648"), 0);  // its magnitude is read without the sign
  EXPECT_EQ(dl::SignedValue("99999999999999999999999999"), 0);
  EXPECT_EQ(dl::SignedValue("-" + std::string(200, '9')), 0);
  // A sign left over for the reader can reach the lowest value; negating it wraps to itself.
  EXPECT_EQ(dl::SignedValue("--2147483648"), std::numeric_limits<int32_t>::min());
}

}  // namespace
