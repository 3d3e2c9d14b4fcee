// PNG pictures of the adapter: a snapshot of any frame, and a presenter that keeps one chosen
// frame of mode 13h (for pictures of a running program and for tests).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/vga/vga.h"
#include "platform/vga/vga_raster.h"

namespace pc {

// False when the file cannot be written.
bool WritePng(const std::string& path, const RgbImage& image);
// The picture as it is now; text_memory as for RasteriseVga.
bool SnapshotPng(const std::string& path, const Vga& vga, const uint8_t* text_memory);

// Writes the picture when mode 13h is shown for the frame_to_keep-th time (from 1).
class PngSnapshotPresenter final : public VgaPresenter {
 public:
  PngSnapshotPresenter(std::string path, uint64_t frame_to_keep)
      : path_(std::move(path)), frame_to_keep_(frame_to_keep) {}
  void Show(const Vga& vga) override;
  bool written() const { return written_; }

 private:
  std::string path_;
  uint64_t frame_to_keep_;
  uint64_t graphics_frames_ = 0;
  bool written_ = false;
};

}  // namespace pc
