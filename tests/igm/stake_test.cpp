#include "igm/stake.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

struct StakeCase {
  const char* typed;
  int32_t stake;
};

// Rows: the stakes a player types at "How much ye bet Matey".
const StakeCase kStakes[] = {
    {"abc", 0},
    {"", 0},
    {"12 ", 0},  // a trailing blank spoils the number
    {"  500", 500},
    {"$1F4", 500},
    {"$1f4", 500},
    {"-5", -5},
    {"+7", 7},
    {"-$1F4", -500},
    {"$", 0},
    {"-", 0},
    {"5x", 0},
    {"1 2", 0},
    {"2147483647", 2147483647},
    {"2147483648", 0},  // beyond the signed 32-bit range
    {"-2147483648", INT32_MIN},
    {"-2147483649", 0},
    {"$7FFFFFFF", 2147483647},
    {"$80000000", 0},
    {"99999999999999999999", 0},
    {"0012", 12},
};

TEST(StakeValue, ReadsWholeNumbersOnly) {
  for (const StakeCase& c : kStakes) {
    EXPECT_EQ(StakeValue(c.typed), c.stake) << "typed \"" << c.typed << "\"";
  }
}

}  // namespace
}  // namespace dl
