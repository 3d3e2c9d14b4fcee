// Fuzz target: any bytes as a text a caller typed, through the number reader and the word and
// colour-code helpers that take such texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/colour_text.h"
#include "util/numbers.h"
#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  dl::SignedValue(text);
  const std::string stripped = dl::StripCodes(text);
  if (stripped.size() > 255 || stripped.find('`') != std::string::npos) __builtin_trap();
  if (dl::FilterCodes(text).size() > 255) __builtin_trap();
  if (dl::CenterText(text, static_cast<int16_t>(size * 3)).size() > 255) __builtin_trap();
  for (int16_t n = 1; n <= 4; ++n) {
    const std::string word = dl::WordAt(text, n);
    const std::string rest = dl::WordsFrom(text, n);
    // A word is where the rest starts, and it holds no blank.
    if (rest.compare(0, word.size(), word) != 0) __builtin_trap();
    if (word.find(' ') != std::string::npos) __builtin_trap();
  }
  return 0;
}
