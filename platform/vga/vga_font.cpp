/*
 * Fills a Font8x8 from a PSF version 1 or 2 console font, read whole through zlib so gzip and
 * plain files both load. Only 8 x 8 fonts that carry a Unicode table are taken: each glyph's list
 * of code points is walked, and every code that UnicodeToCp437 maps to a byte copies that glyph
 * there, the first claim on a byte winning. Every false return comes before any glyph is placed,
 * so a failed load leaves the font exactly as passed in, which is how MachineFont8x8 keeps the
 * drawn glyphs as its fallback.
 */
#include "platform/vga/vga_font.h"

#include <zlib.h>

#include <cstdlib>
#include <vector>

#include "platform/console_cp437.h"

namespace pc {

namespace {

// PSF version 1: two magic bytes, a mode byte, the glyph height.
constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512 = 0x01;  // 512 glyphs instead of 256
constexpr uint8_t kPsf1HasTable = 0x02;
constexpr uint16_t kPsf1Separator = 0xFFFF;  // ends one glyph's list
constexpr uint16_t kPsf1Sequence = 0xFFFE;   // starts a combining sequence: skipped
// PSF version 2: a 32-byte header of little-endian words after the magic.
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2Sequence = 0xFE;
// Nothing sensible is larger; a bigger file is not read.
constexpr size_t kMaxFontFileBytes = 1 << 20;

// Appends 4 KiB chunks and stops as soon as the total passes the cap. The result is true only when
// gzread reported end of file (0); a negative error or a break for size fails.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  gzFile file = gzopen(path.c_str(), "rb");  // reads plain files as they are
  if (file == nullptr) return false;
  uint8_t buffer[4096];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) {
    bytes.insert(bytes.end(), buffer, buffer + n);
    if (bytes.size() > kMaxFontFileBytes) break;
  }
  const bool ok = n == 0 && bytes.size() <= kMaxFontFileBytes;
  gzclose(file);
  return ok;
}

uint32_t Word32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is widened first so that shifting it into bit 31 stays unsigned.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// The first glyph named for a character wins; later ones are alternatives.
void Place(Font8x8& font, std::array<bool, 256>& placed, const uint8_t* glyph, char32_t code) {
  // A negative result means the code has no code page 437 byte.
  const int byte = UnicodeToCp437(code);
  if (byte < 0 || placed[byte]) return;
  placed[byte] = true;
  for (int row = 0; row < kFontGlyphBytes; ++row) font[byte * kFontGlyphBytes + row] = glyph[row];
}

bool LoadPsf1(const std::vector<uint8_t>& b, Font8x8& font) {
  const uint8_t mode = b[2];
  // PSF1 glyphs are 8 pixels wide, so height 8 means 8 bytes a glyph, the Font8x8 layout.
  if (b[3] != 8 || (mode & kPsf1HasTable) == 0) return false;
  const size_t glyphs = (mode & kPsf1Has512) != 0 ? 512 : 256;
  // The table follows the 4-byte header and the bitmaps: for 256 glyphs it starts at 4 + 2048 =
  // 2052.
  size_t at = 4 + glyphs * 8;
  if (b.size() < at) return false;
  std::array<bool, 256> placed{};
  for (size_t g = 0; g < glyphs; ++g) {
    bool in_sequence = false;
    // Each glyph's list is little-endian 16-bit codes ended by FFFFh; once FFFEh appears, the
    // codes up to the separator are skipped. A table that runs out leaves the later glyphs
    // unplaced.
    while (at + 1 < b.size()) {
      const uint16_t code = static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
      at += 2;
      if (code == kPsf1Separator) break;
      if (code == kPsf1Sequence) in_sequence = true;
      if (!in_sequence) Place(font, placed, &b[4 + g * 8], code);
    }
  }
  return true;
}

// One UTF-8 character from the table; 0 for a malformed one.
char32_t NextUtf8(const std::vector<uint8_t>& b, size_t& at) {
  const uint8_t lead = b[at++];
  // The lead byte gives the count of continuation bytes; E2 96 88 has two, giving (2 << 6 | 16h)
  // << 6 | 08h = 2588h.
  int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : 3;
  char32_t code = more == 0 ? lead : lead & (0x3F >> more);
  while (more-- > 0) {
    if (at >= b.size() || (b[at] & 0xC0) != 0x80) return 0;
    code = (code << 6) | (b[at++] & 0x3F);
  }
  return code;
}

bool LoadPsf2(const std::vector<uint8_t>& b, Font8x8& font) {
  if (b.size() < 32) return false;
  const uint32_t header = Word32(b, 8);
  const uint32_t flags = Word32(b, 12);
  const uint32_t glyphs = Word32(b, 16);
  const uint32_t glyph_bytes = Word32(b, 20);
  const uint32_t height = Word32(b, 24);
  const uint32_t width = Word32(b, 28);
  if (height != 8 || width != 8 || glyph_bytes != 8 || (flags & kPsf2HasTable) == 0) return false;
  // The bitmaps must fit between the header's end and the file's end; the product is taken in 64
  // bits so a large glyph count cannot wrap.
  if (glyphs > 4096 || header > b.size() || b.size() - header < uint64_t{glyphs} * 8) return false;
  size_t at = header + glyphs * 8;
  std::array<bool, 256> placed{};
  for (uint32_t g = 0; g < glyphs && at < b.size(); ++g) {
    bool in_sequence = false;
    while (at < b.size()) {
      if (b[at] == kPsf2Separator) {
        ++at;
        break;
      }
      if (b[at] == kPsf2Sequence) {
        in_sequence = true;
        ++at;
        continue;
      }
      const char32_t code = NextUtf8(b, at);
      // A malformed character decodes to 0 and places nothing.
      if (!in_sequence && code != 0) Place(font, placed, &b[header + g * 8], code);
    }
  }
  return true;
}

}  // namespace

bool LoadConsoleFont8x8(const std::string& path, Font8x8& font) {
  std::vector<uint8_t> bytes;
  if (!ReadWhole(path, bytes) || bytes.size() < 4) return false;
  if (bytes[0] == kPsf1Magic[0] && bytes[1] == kPsf1Magic[1]) return LoadPsf1(bytes, font);
  if (bytes[0] == kPsf2Magic[0] && bytes[1] == kPsf2Magic[1] && bytes[2] == kPsf2Magic[2] &&
      bytes[3] == kPsf2Magic[3]) {
    return LoadPsf2(bytes, font);
  }
  return false;
}

Font8x8 MachineFont8x8() {
  Font8x8 font = DrawnFont8x8();
  const char* chosen = std::getenv("PC_VGA_FONT");
  LoadConsoleFont8x8(chosen != nullptr && chosen[0] != '\0' ? chosen : kConsoleFont8x8Path, font);
  return font;
}

}  // namespace pc
