// The adapter on a terminal in 24-bit colour: mode 13h in upper half blocks, two pixels to a cell,
// scaled to fit at 4:3; a text mode cell for cell with its DAC colours, so fades show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vga/vga.h"

namespace pc {

// Each terminal pixel is the average of the VGA pixels under it.
// The picture's place on a terminal of cols x rows: width x height half-block pixels, from
// column left (1-based), in the top rows.
struct TerminalFit {
  int width = 0;
  int height = 0;
  int left = 1;
};
TerminalFit FitPicture(int cols, int rows);

// The text screen's rows up to its last written one, blanks at their ends left off, one line
// each; with colour, each cell in its DAC colours (24-bit SGR) and the colours reset at each end.
// What stays on a terminal, or goes to a file, once the program is over.
std::string TextScreenLines(const Vga& vga, const uint8_t* text_memory, bool colour);

// While the picture moves it is drawn at most this often; a mode change is drawn at once.
constexpr uint64_t kTerminalDrawEveryMs = 25;

class TerminalVgaPresenter final : public VgaPresenter {
 public:
  // text_only: mode 13h is shown elsewhere (a window), so the terminal keeps to text.
  TerminalVgaPresenter(int out_fd, int cols, int rows, bool text_only = false);

  void Show(const Vga& vga) override;
  // Draws what is there now, however soon after the last drawing.
  void Flush(const Vga& vga);

  // The bytes that bring the terminal from what it shows to this picture; text_memory is the
  // text screen (null: blank). For the presenter and for tests.
  std::string Render(const Vga& vga, const uint8_t* text_memory);

 private:
  struct Cell {
    uint32_t glyph = 0;  // the character byte, or the half block in mode 13h
    uint32_t fg = 0;     // 0xRRGGBB
    uint32_t bg = 0;
    bool operator==(const Cell&) const = default;
  };
  void RenderGraphics(const Vga& vga, std::string& out);
  void RenderText(const Vga& vga, const uint8_t* text_memory, std::string& out);
  void Put(int col, int row, const Cell& cell, std::string& out);

  int out_fd_;
  int cols_;
  int rows_;
  bool text_only_;
  int drawn_mode_ = -1;  // nothing drawn yet
  std::vector<Cell> cells_;
  std::vector<bool> known_;
  int cursor_col_ = -1;
  int cursor_row_ = -1;
  int64_t sgr_fg_ = -1;
  int64_t sgr_bg_ = -1;
  uint64_t last_draw_ms_ = 0;
};

}  // namespace pc
