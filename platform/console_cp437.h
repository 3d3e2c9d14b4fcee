// Code page 437, the PC's character set, and Unicode: every screen byte as the glyph the PC
// shows for it, and the way back for keys typed on a UTF-8 terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// The glyph of a screen byte as Unicode (0 shows as a blank, 1-31 and 127 as their PC symbols).
char32_t Cp437ToUnicode(uint8_t byte);
// The same glyph as UTF-8, ready to send to a terminal.
std::string_view Cp437ToUtf8(uint8_t byte);
// The byte whose glyph is the character, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t code_point);
// A character of the Basic Multilingual Plane as UTF-8.
std::string EncodeUtf8(char32_t code_point);

}  // namespace pc
