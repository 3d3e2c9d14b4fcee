/*
 * Builds small PSF version 1 and version 2 font files in temporary files and loads them with
 * LoadConsoleFont8x8. The tests check that glyphs land at the code page 437 positions their
 * Unicode names map to, and that positions with no name keep what the font held before. They also
 * check that files other than an 8 x 8 font with a table are refused without touching the output.
 */
#include "platform/vga/vga_font.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace dl {
namespace {

using Bytes = std::vector<uint8_t>;

std::string WriteTemp(const char* name, const Bytes& bytes) {
  const std::string path = std::string(::testing::TempDir()) + name + std::to_string(getpid());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path;
}

Bytes Glyph(uint8_t fill) {
  return Bytes(8, fill);
}

void Append(Bytes& to, const Bytes& more) {
  to.insert(to.end(), more.begin(), more.end());
}

void AppendWord16(Bytes& to, uint16_t v) {
  to.push_back(static_cast<uint8_t>(v));
  to.push_back(static_cast<uint8_t>(v >> 8));
}

void AppendWord32(Bytes& to, uint32_t v) {
  for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A version 1 font of 256 glyphs: glyph g is filled with g, and the table names the glyphs.
Bytes Psf1(uint8_t height, uint8_t mode) {
  // The header is two magic bytes, the mode byte and the height. Glyph g is filled with byte g, so
  // a loaded byte tells which glyph landed where. Each glyph's list of names ends with 0xFFFF.
  Bytes b = {0x36, 0x04, mode, height};
  for (int g = 0; g < 256; ++g) Append(b, Bytes(height, static_cast<uint8_t>(g)));
  for (int g = 0; g < 256; ++g) {
    if (g == 1) AppendWord16(b, 0x2588);  // full block: code page 437 DBh
    if (g == 2) {
      AppendWord16(b, 0xFFFE);  // only a sequence: names nothing
      AppendWord16(b, 'Q');
    }
    if (g == 3) AppendWord16(b, 'A');
    if (g == 4) AppendWord16(b, 'A');     // a second glyph for A: the first one counts
    if (g == 5) AppendWord16(b, 0x03C0);  // pi: E3h
    AppendWord16(b, 0xFFFF);
  }
  return b;
}

TEST(ConsoleFont, Psf1GlyphsGoWhereTheirUnicodeNamesSitInCodePage437) {
  const std::string path = WriteTemp("v1.psf", Psf1(8, 0x02));
  pc::Font8x8 font = pc::DrawnFont8x8();
  ASSERT_TRUE(pc::LoadConsoleFont8x8(path, font));
  std::remove(path.c_str());
  EXPECT_EQ(font[0xDB * 8], 1);
  // Glyph 3 names A before glyph 4 does, so row 7 of A holds 3, not 4.
  EXPECT_EQ(font['A' * 8 + 7], 3);
  EXPECT_EQ(font[0xE3 * 8], 5);
  EXPECT_EQ(font['Q' * 8], pc::DrawnFont8x8()['Q' * 8]) << "left as it was";
}

TEST(ConsoleFont, Psf2WithAUtf8TableIsReadToo) {
  // After the magic come seven little-endian 32-bit fields: 4 + 28 bytes, which matches the header
  // size of 32.
  Bytes b = {0x72, 0xB5, 0x4A, 0x86};
  AppendWord32(b, 0);   // version
  AppendWord32(b, 32);  // header size
  AppendWord32(b, 1);   // has a table
  AppendWord32(b, 2);   // glyphs
  AppendWord32(b, 8);   // bytes per glyph
  AppendWord32(b, 8);   // height
  AppendWord32(b, 8);   // width
  Append(b, Glyph(0x11));
  Append(b, Glyph(0x22));
  // The table is UTF-8, and 0xFF ends each glyph's names. Glyph 1 is named twice, so it fills both
  // C4h and y.
  Append(b, {'x', 0xFF});                    // glyph 0: x
  Append(b, {0xE2, 0x94, 0x80, 'y', 0xFF});  // glyph 1: U+2500 (C4h) and y
  const std::string path = WriteTemp("v2.psf", b);
  pc::Font8x8 font{};
  ASSERT_TRUE(pc::LoadConsoleFont8x8(path, font));
  std::remove(path.c_str());
  EXPECT_EQ(font['x' * 8 + 3], 0x11);
  EXPECT_EQ(font[0xC4 * 8 + 3], 0x22);
  EXPECT_EQ(font['y' * 8], 0x22);
}

TEST(ConsoleFont, RefusesWhatIsNotAnEightByEightFontWithATable) {
  const struct {
    Bytes bytes;
    const char* what;
  } rows[] = {
      {Psf1(16, 0x02), "sixteen rows"},
      {Psf1(8, 0x00), "no Unicode table"},
      {Bytes{0x36, 0x04, 0x02}, "cut short"},
      {Bytes{'h', 'e', 'l', 'l', 'o'}, "not a font"},
  };
  // Each bad file must return false and leave the all-zero font as it was, so nothing is
  // half-written. A missing file is refused too.
  for (const auto& row : rows) {
    const std::string path = WriteTemp("bad.psf", row.bytes);
    pc::Font8x8 font{};
    EXPECT_FALSE(pc::LoadConsoleFont8x8(path, font)) << row.what;
    std::remove(path.c_str());
    EXPECT_EQ(font, pc::Font8x8{}) << row.what;
  }
  pc::Font8x8 font{};
  EXPECT_FALSE(pc::LoadConsoleFont8x8("/nonexistent/font.psf", font));
}

}  // namespace
}  // namespace dl
