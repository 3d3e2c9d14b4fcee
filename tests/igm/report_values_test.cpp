/*
 * Checks the text produced for a stored tactical rating and for an organization number.
 */
#include "igm/report_values.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

struct RatingCase {
  int16_t stored;
  const char* shown;
};

// A stored rating counts fiftieths, shown with one truncated tenth: 1234 is 24 whole and 34 over,
// and 34 / 5 gives 6, so 24.6; -32768 leaves 655 and 18, giving 655.3. When the whole part and the
// tenth are both zero, the sign is dropped.
const RatingCase kRatings[] = {
    {1234, "24`2.`%6"},
    {1000, "20`2.`%0"},
    {49, "0`2.`%9"},
    {0, "0`2.`%0"},
    {5, "0`2.`%1"},
    {4, "0`2.`%0"},
    {-1234, "-24`2.`%6"},  // one minus sign, never
                           // "-24.-6"
    {-49, "-0`2.`%9"},     // the sign survives a whole part of 0
    {-5, "-0`2.`%1"},
    {-4, "0`2.`%0"},  // no tenth to show: no "-0.0"
    {-1, "0`2.`%0"},
    {-32768, "-655`2.`%3"},
    {32767, "655`2.`%3"},
};

TEST(TacticalRatingText, ShowsFiftiethsAsTenths) {
  for (const RatingCase& c : kRatings) {
    EXPECT_EQ(TacticalRatingText(c.stored), c.shown) << "stored " << c.stored;
  }
}

TEST(OrganizationText, NamesTheThreeAndMarksOthers) {
  // Only 0, 1 and 2 have names; the other numbers tested give Unknown.
  EXPECT_EQ(OrganizationText(0), "Neutral");
  EXPECT_EQ(OrganizationText(1), "Alliance");
  EXPECT_EQ(OrganizationText(2), "Maraken");
  EXPECT_EQ(OrganizationText(3), "Unknown");
  EXPECT_EQ(OrganizationText(255), "Unknown");
}

}  // namespace
}  // namespace dl
