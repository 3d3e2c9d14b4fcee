// The 8 x 8 character font the VGA BIOS hands out (INT 10h 1130h): 256 glyphs of 8 bytes, one per
// pixel row from the top, the leftmost pixel in the top bit; glyph c starts at byte 8 x c.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pc {

constexpr int kFontGlyphBytes = 8;
using Font8x8 = std::array<uint8_t, 256 * kFontGlyphBytes>;

// Our own drawn glyphs for the printable characters 20h-7Fh; every other glyph is blank.
const Font8x8& DrawnFont8x8();

// Reads an 8 x 8 console font (PSF version 1 or 2, plain or gzip-compressed) that carries a
// Unicode table, and puts each glyph it has for a code page 437 character into the font. Glyphs
// it lacks are left as they were. False when the file is missing or not such a font.
bool LoadConsoleFont8x8(const std::string& path, Font8x8& font);

// The console font that Debian's console-setup ships with the VGA's shapes.
constexpr char kConsoleFont8x8Path[] = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";

// The font the machine uses: the console font where it is installed (PC_VGA_FONT names another),
// laid over the drawn glyphs, so a character the file lacks still shows.
Font8x8 MachineFont8x8();

}  // namespace pc
