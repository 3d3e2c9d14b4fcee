/*
 * Writes RGB images as PNG files through libpng, and keeps one chosen frame of a running program.
 * The presenter ignores Show and, on each Retrace, copies the VGA's retrace count; when that count
 * first passes the chosen frame it rasterises the adapter and writes it, once.
 */
#include "platform/vga/vga_png.h"

#include <png.h>

#include <cstdio>

namespace pc {

bool WritePng(const std::string& path, const RgbImage& image) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  bool ok = info != nullptr;
  // libpng reports its errors by longjmp; nothing here needs unwinding.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      // Rows are packed top to bottom with no padding, so row y starts y x width x 3 bytes in; the
      // size_t cast makes that product size_t arithmetic.
      png_write_row(png, &image.rgb[static_cast<size_t>(y) * image.width * 3]);
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  // Reached on success and after a longjmp alike. The file is closed on both paths, and a close
  // that fails also makes the result false.
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

bool SnapshotPng(const std::string& path, const Vga& vga, const uint8_t* text_memory) {
  return WritePng(path, RasteriseVga(vga, text_memory));
}

void PngSnapshotPresenter::Retrace(const Vga& vga) {
  // The retrace after the frame: the frame is whole now and the next not yet begun.
  frames_begun_ = vga.retraces_seen();
  // With frame_to_keep 200, the write happens when retraces_seen reaches 201, the wait after frame
  // 200 was drawn. tried_ blocks a second attempt even when the first failed.
  if (tried_ || frames_begun_ != frame_to_keep_ + 1) return;
  tried_ = true;
  // No text memory is passed, so a text mode at this moment comes out as a blank screen.
  if (!SnapshotPng(path_, vga, nullptr)) {
    std::fprintf(stderr, "snapshot %s cannot be written\n", path_.c_str());
  }
}

}  // namespace pc
