/*
 * Turns the adapter's current state into an 8-bit RGB image. Mode 13h maps each byte of video
 * memory through the 256 DAC entries; any other mode draws the 80 x 25 text cells with the ROM 8 x
 * 8 font, each glyph row used twice to make 16 pixel rows per cell. Every colour is read with
 * PeekDac, so palette changes show in both kinds of picture.
 */
#include "platform/vga/vga_raster.h"

#include "platform/text_screen.h"
#include "platform/vga/vga.h"

namespace pc {

namespace {

void DacRgb(const Vga& vga, int entry, uint8_t* out) {
  const DacColour c = vga.PeekDac(entry);
  out[0] = ComponentTo8Bit(c.red);
  out[1] = ComponentTo8Bit(c.green);
  out[2] = ComponentTo8Bit(c.blue);
}

RgbImage RasteriseMode13(const Vga& vga) {
  RgbImage image{kMode13Width, kMode13Height, {}};
  image.rgb.resize(static_cast<size_t>(kMode13Bytes) * 3);
  // The DAC is converted once into a 256-entry table, so the per-pixel loop is only a lookup.
  uint8_t colours[256][3];
  for (int i = 0; i < 256; ++i) DacRgb(vga, i, colours[i]);
  const uint8_t* memory = vga.Memory();
  for (int i = 0; i < kMode13Bytes; ++i) {
    const uint8_t* c = colours[memory[i]];
    image.rgb[i * 3] = c[0];
    image.rgb[i * 3 + 1] = c[1];
    image.rgb[i * 3 + 2] = c[2];
  }
  return image;
}

RgbImage RasteriseText(const Vga& vga, const uint8_t* text_memory) {
  RgbImage image{kTextPictureWidth, kTextPictureHeight, {}};
  image.rgb.resize(static_cast<size_t>(kTextPictureWidth) * kTextPictureHeight * 3);
  const uint8_t* font = vga.FontPointer(font_request::kRom8x8);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const int cell = (row * kScreenColumns + col) * 2;
      const uint8_t ch = text_memory != nullptr ? text_memory[cell] : ' ';
      const uint8_t attr = text_memory != nullptr ? text_memory[cell + 1] : 0x07;
      uint8_t fg[3];
      uint8_t bg[3];
      TextColourRgb(vga, attr & 0x0F, fg);
      // Only three background bits are taken and bit 7 is dropped: attribute 0x9F gives foreground
      // colour 15 on background colour 1.
      TextColourRgb(vga, (attr >> 4) & 0x07, bg);
      for (int y = 0; y < 16; ++y) {
        // y / 2 doubles each glyph row: pixel rows 6 and 7 both read glyph byte 3.
        const uint8_t bits = font[ch * kFontGlyphBytes + y / 2];
        for (int x = 0; x < 8; ++x) {
          // The leftmost pixel comes from the byte's top bit.
          const uint8_t* c = (bits & (0x80 >> x)) != 0 ? fg : bg;
          uint8_t* out = &image.rgb[((row * 16 + y) * kTextPictureWidth + col * 8 + x) * 3];
          out[0] = c[0];
          out[1] = c[1];
          out[2] = c[2];
        }
      }
    }
  }
  return image;
}

}  // namespace

void TextColourRgb(const Vga& vga, int colour, uint8_t rgb[3]) {
  // The mask keeps the index inside the 16-entry table whatever colour is passed.
  DacRgb(vga, kTextColourDacEntry[colour & 0x0F], rgb);
}

RgbImage RasteriseVga(const Vga& vga, const uint8_t* text_memory) {
  if (vga.mode() == video_mode::kGraphics320x200) return RasteriseMode13(vga);
  return RasteriseText(vga, text_memory);
}

}  // namespace pc
