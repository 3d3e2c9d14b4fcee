/*
 * Checks how VGA state becomes pictures. Mode 13h PNG snapshots go through the DAC, and the
 * snapshot presenter counts frames at retrace waits. Text screens are rasterised at double height.
 * The terminal presenter fits a 4:3 picture, draws half blocks in true colour and then sends only
 * changes, and text screens turn into lines. The expected colours follow from scaling six-bit DAC
 * values to eight bits: 63 gives 255, 42 gives 170 and 21 gives 85.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/vga/vga_png.h"
#include "platform/vga/vga_terminal.h"
#include "scroller/scroll_lines.h"
#include "tests/scroller/scroller_machine.h"

namespace dl {
namespace {

std::string TempPath(const char* name) {
  return std::string(::testing::TempDir()) + name + std::to_string(getpid());
}

// Reads an 8-bit RGB PNG back; empty when it is not one.
pc::RgbImage ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  pc::RgbImage out;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return out;
  image.format = PNG_FORMAT_RGB;
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  // Returning {} drops the buffer that was already sized, so a failed read gives an empty image.
  if (png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) == 0) return {};
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return out;
}

TEST(VgaPng, AMode13FrameIsWrittenPixelForPixelThroughTheDac) {
  ScrollerMachine pc;
  pc.vga.SetMode(pc::video_mode::kGraphics320x200);
  pc.vga.PokeDac(200, {63, 32, 0});
  pc.vga.Memory()[0] = 200;
  pc.vga.Memory()[199 * 320 + 319] = 40;  // red
  pc.vga.Memory()[100 * 320 + 7] = 15;    // white
  const std::string path = TempPath("frame.png");
  ASSERT_TRUE(pc::SnapshotPng(path, pc.vga, nullptr));
  const pc::RgbImage image = ReadPng(path);
  std::remove(path.c_str());
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 200);
  const auto at = [&](int x, int y) {
    const uint8_t* p = &image.rgb[(y * 320 + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // Entry 200's {63, 32, 0} scales to {255, 130, 0}. Pixel (8, 100) was never set, so it is colour
  // 0, black.
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 130, 0}));
  EXPECT_EQ(at(319, 199), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(at(7, 100), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ(at(8, 100), (std::vector<int>{0, 0, 0}));
}

TEST(VgaPng, TheSnapshotKeepsTheFrameDrawnAfterTheChosenWaitForTheRetrace) {
  ScrollerMachine pc;
  const std::string path = TempPath("third.png");
  pc::PngSnapshotPresenter snapshot(path, 3);
  pc.vga.AddPresenter(&snapshot);
  WaitForRetrace();  // text mode: not counted
  pc.vga.SetMode(pc::video_mode::kGraphics320x200);
  for (int frame = 1; frame <= 4; ++frame) {
    pc.vga.ShowNow();  // refreshes between the frames count for nothing
    WaitForRetrace();
    pc.vga.Memory()[0] = static_cast<uint8_t>(frame);  // colours 1-4 of the text set
  }
  EXPECT_TRUE(snapshot.tried());
  EXPECT_EQ(snapshot.frames_begun(), 4u);
  const pc::RgbImage image = ReadPng(path);
  std::remove(path.c_str());
  ASSERT_EQ(image.width, 320);
  // Colour 3 was written after the third counted wait, so the snapshot holds what was drawn
  // between that wait and the fourth. The text-mode wait and the ShowNow refreshes were not
  // counted.
  EXPECT_EQ((std::vector<int>{image.rgb[0], image.rgb[1], image.rgb[2]}),
            (std::vector<int>{0, 170, 170}));  // colour 3, cyan
}

TEST(VgaPng, ATextScreenIsDrawnWithTheFontTwiceAsTall) {
  ScrollerMachine pc;
  pc.screen.SetTextAttr(0x1F);
  pc.screen.WriteChar('A');
  const pc::RgbImage image = pc::RasteriseVga(pc.vga, pc.screen.Memory());
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 400);
  const uint8_t* font = pc.vga.FontPointer(pc::font_request::kRom8x8);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Cells are 8 x 16 (640 / 80, 400 / 25), and each font row is drawn twice, hence y / 2.
      // Attribute 0x1F is white on blue, so lit pixels have blue 255 and the rest have the
      // background's 170.
      const bool lit = (font['A' * 8 + y / 2] & (0x80 >> x)) != 0;
      const uint8_t* p = &image.rgb[(y * 640 + x) * 3];
      EXPECT_EQ(p[2], lit ? 255 : 170) << x << "," << y;  // white on blue
    }
  }
}

struct FitRow {
  int cols, rows;
  pc::TerminalFit fit;
};

TEST(TerminalPresenter, PictureIsTheLargestFourByThreeThatFits) {
  // The expected values fit this trace, taking 200 x 40 as the example. Two half-block pixels per
  // row give 80 high, and 4:3 gives 106 wide. Then 106 * 3 / 4 = 79, taken down to the even 78,
  // and the left column is (200 - 106) / 2 + 1 = 48.
  const FitRow rows[] = {
      {80, 24, {64, 48, 9}},       // rows limit it
      {80, 25, {66, 48, 8}},       // an even number of half-block pixels
      {200, 40, {106, 78, 48}},    // centred
      {400, 150, {320, 240, 41}},  // never wider than the VGA's 320 pixels
  };
  for (const FitRow& row : rows) {
    const pc::TerminalFit fit = pc::FitPicture(row.cols, row.rows);
    EXPECT_EQ(fit.width, row.fit.width) << row.cols << "x" << row.rows;
    EXPECT_EQ(fit.height, row.fit.height) << row.cols << "x" << row.rows;
    EXPECT_EQ(fit.left, row.fit.left) << row.cols << "x" << row.rows;
  }
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Searching again from at + 1 counts overlapping matches as well.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TerminalPresenter, Mode13IsDrawnInHalfBlocksInTrueColourAndThenOnlyWhatChanged) {
  ScrollerMachine pc;
  pc.vga.SetMode(pc::video_mode::kGraphics320x200);
  for (int i = 0; i < pc::kMode13Bytes; ++i) pc.vga.Memory()[i] = 4;  // red at 42
  pc::TerminalVgaPresenter terminal(-1, 80, 24);
  const std::string first = terminal.Render(pc.vga, nullptr);
  // An 80 x 24 terminal fits 64 x 48, so 24 rows of 64 upper half blocks are drawn. Colour 4 is
  // red at 42, which is 170.
  EXPECT_EQ(Count(first, "\xE2\x96\x80"), 64u * 24);
  EXPECT_EQ(Count(first, "38;2;170;0;0m"), 1u);  // set once, kept for the whole picture
  EXPECT_EQ(Count(first, "48;2;170;0;0m"), 1u);
  // Nothing changed since the last render, so nothing is sent.
  EXPECT_EQ(terminal.Render(pc.vga, nullptr), "");
  // A terminal pixel here is 5 x 4 VGA pixels: one yellow one averages in at a 20th.
  pc.vga.Memory()[0] = 14;
  const std::string change = terminal.Render(pc.vga, nullptr);
  EXPECT_EQ(Count(change, "\xE2\x96\x80"), 1u);
  EXPECT_NE(change.find("\x1b[1;9H"), std::string::npos);
  // Yellow {255, 255, 85} is 1 of the 20 VGA pixels, so red is (19 * 170 + 255) / 20 = 174, green
  // 255 / 20 = 12 and blue 85 / 20 = 4, all rounded down. ESC[1;9H moves to row 1, column 9, the
  // picture's left edge.
  EXPECT_NE(change.find("38;2;174;12;4m"), std::string::npos);
}

TEST(TerminalPresenter, TextCellsTakeTheirColoursFromTheDacSoAFadeShows) {
  ScrollerMachine pc;
  pc.screen.SetTextAttr(0x0F);
  pc.screen.WriteChar('H');
  pc::TerminalVgaPresenter terminal(-1, 80, 25);
  const std::string bright = terminal.Render(pc.vga, pc.screen.Memory());
  EXPECT_NE(bright.find("38;2;255;255;255m\x1b[48;2;0;0;0mH"), std::string::npos);
  pc.vga.PokeDac(63, {21, 21, 21});
  const std::string faded = terminal.Render(pc.vga, pc.screen.Memory());
  // Colour 15 is read from DAC entry 63 here, so 21 there gives 85. Only the cell's position and
  // its foreground colour are sent again.
  EXPECT_NE(faded.find("\x1b[1;1H\x1b[38;2;85;85;85mH"), std::string::npos);
  EXPECT_EQ(Count(faded, "\x1b["), 2u) << "only the white cell changes";
}

TEST(TerminalPresenter, TheLastTextScreenStaysAsLinesUpToItsLastWrittenRow) {
  ScrollerMachine pc;
  pc.screen.SetTextAttr(0x0F);
  for (char ch : std::string("Hi  ")) pc.screen.WriteChar(static_cast<uint8_t>(ch));
  pc.screen.GotoXY(1, 3);
  pc.screen.SetTextAttr(0x1E);
  pc.screen.WriteChar('\x04');  // a diamond
  pc.screen.GotoXY(1, 5);       // the cursor below; nothing written there
  // Trailing spaces are dropped and the empty row 2 stays as an empty line. Character 4 becomes
  // U+2666. The lines stop at row 3, the last one written, not at the cursor's row 5. In colour,
  // each line ends with a reset.
  EXPECT_EQ(pc::TextScreenLines(pc.vga, pc.screen.Memory(), false), "Hi\n\n\xE2\x99\xA6\n");
  EXPECT_EQ(pc::TextScreenLines(pc.vga, pc.screen.Memory(), true),
            "\x1b[38;2;255;255;255m\x1b[48;2;0;0;0mHi\x1b[0m\n\n"
            "\x1b[38;2;255;255;85m\x1b[48;2;0;0;170m\xE2\x99\xA6\x1b[0m\n");
}

}  // namespace
}  // namespace dl
