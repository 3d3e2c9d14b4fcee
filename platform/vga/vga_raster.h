// The adapter's picture as 8-bit RGB pixels: mode 13h at 320 x 200, a text mode at 640 x 400
// (80 x 25 cells of the 8 x 8 font, each row drawn twice), every colour through the DAC.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class Vga;

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3, rows from the top
};

constexpr int kTextPictureWidth = 640;
constexpr int kTextPictureHeight = 400;

// text_memory is the 4000 bytes of the text screen, or null for a blank one.
RgbImage RasteriseVga(const Vga& vga, const uint8_t* text_memory);

// Colour c (0-15) of a text attribute, through the attribute registers and the DAC.
void TextColourRgb(const Vga& vga, int colour, uint8_t rgb[3]);

}  // namespace pc
