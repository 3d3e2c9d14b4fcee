#include "igm/report_values.h"

#include "util/numbers.h"

namespace dl {

std::string TacticalRatingText(int16_t rating) {
  // Worked on the magnitude, so a negative rating cannot put a second minus sign before the
  // tenths digit.
  // A rating of -1 to -4 shows no tenth at all, so it is 0.0, not "-0.0".
  const int32_t magnitude = rating < 0 ? -static_cast<int32_t>(rating) : rating;
  std::string text = rating < 0 && magnitude / 5 != 0 ? "-" : "";
  text += NumberText(magnitude / 50);
  text += "`2.`%";
  text += NumberText((magnitude / 5) % 10);
  return text;
}

std::string OrganizationText(uint8_t organization) {
  switch (organization) {
    case 0:
      return "Neutral";
    case 1:
      return "Alliance";
    case 2:
      return "Maraken";
    default:
      return "Unknown";
  }
}

}  // namespace dl
