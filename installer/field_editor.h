// The installer's one-line field editor for texts and whole numbers: a default text, cursor
// keys, Delete, Backspace, Insert and overwrite, drawn in the field's own colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Edits a text in the field at column x, row y (0 and 0: at the cursor), w characters wide,
// painted in background and foreground when background is above 0. Enter takes the text, Esc
// the default as given; trailing blanks and control characters are dropped either way.
std::string EditField(int16_t x, int16_t y, int16_t w, int16_t background, int16_t foreground,
                      std::string_view default_text);

// The same for a whole number: an emptied field gives 0, digits give their value, anything
// else the default.
int32_t EditNumber(int16_t x, int16_t y, int16_t w, int16_t background, int16_t foreground,
                   int32_t default_value);

}  // namespace dl
