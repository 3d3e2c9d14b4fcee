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

// Keeps frame frame_to_keep (from 1) of a program that draws mode 13h once per vertical retrace:
// what it drew after its frame_to_keep-th wait for the retrace, written when it next waits.
class PngSnapshotPresenter final : public VgaPresenter {
 public:
  PngSnapshotPresenter(std::string path, uint64_t frame_to_keep)
      : path_(std::move(path)), frame_to_keep_(frame_to_keep) {}
  void Show(const Vga& /*vga*/) override {}
  void Retrace(const Vga& vga) override;
  // The picture was taken, or at least tried: there is one try.
  bool tried() const { return tried_; }
  const std::string& path() const { return path_; }
  uint64_t frame_to_keep() const { return frame_to_keep_; }
  // The frames the program began in mode 13h, the last run of it (a mode change resets the count).
  uint64_t frames_begun() const { return frames_begun_; }

 private:
  std::string path_;
  uint64_t frame_to_keep_;
  uint64_t frames_begun_ = 0;
  bool tried_ = false;
};

}  // namespace pc
