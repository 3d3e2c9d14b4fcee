/*
 * Linear search of kColourCodes; -1 when the character is absent.
 */
#include "util/colour_codes.h"

namespace dl {

int ColourOfCode(char code) {
  for (const ColourCode& entry : kColourCodes) {
    if (entry.code == code) return entry.colour;
  }
  return -1;
}

}  // namespace dl
