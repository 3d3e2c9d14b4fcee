/*
 * Draws the adapter on a 24-bit colour terminal and prints the text screen as lines at the end.
 * TerminalVgaPresenter keeps a copy of each cell it has written, plus its own idea of the cursor
 * position and the current SGR colours, so Render emits cursor moves, colour changes and
 * characters only for cells that differ. A mode change clears the terminal and forgets that copy.
 * Show limits redraws by the machine clock, Flush draws at once, and both write the frame with a
 * bounded wait.
 */
#include "platform/vga/vga_terminal.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/console_cp437.h"
#include "platform/machine.h"
#include "platform/posix_io.h"
#include "platform/text_screen.h"
#include "platform/vga/vga_raster.h"

namespace pc {

namespace {

constexpr char kUpperHalfBlock[] = "\xE2\x96\x80";  // U+2580: foreground above, background below
constexpr uint32_t kHalfBlockGlyph = 0x2580;
constexpr char kClearAndHideCursor[] = "\x1b[0m\x1b[2J\x1b[?25l";
// How long a frame waits for a terminal that takes nothing before the rest of it is dropped.
constexpr int kFrameWaitMs = 1000;

// 0xRRGGBB, the form compared in Cell and taken apart by AppendColour.
uint32_t Pack(const uint8_t rgb[3]) {
  return (static_cast<uint32_t>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
}

// ground is 38 for foreground or 48 for background: 48 with 0x102030 appends ESC[48;2;16;32;48m.
void AppendColour(std::string& out, int ground, uint32_t rgb) {
  out += "\x1b[";
  out += std::to_string(ground);
  out += ";2;";
  out += std::to_string(rgb >> 16);
  out += ';';
  out += std::to_string((rgb >> 8) & 0xFF);
  out += ';';
  out += std::to_string(rgb & 0xFF);
  out += 'm';
}

}  // namespace

// text_memory must not be null here. Trailing blanks are found from the character bytes alone, so
// a space on a coloured background still counts as blank; rows after the last non-blank one are
// left out, and an all-blank screen gives an empty string.
std::string TextScreenLines(const Vga& vga, const uint8_t* text_memory, bool colour) {
  std::string rows[kScreenRows];
  int last = -1;
  for (int row = 0; row < kScreenRows; ++row) {
    const uint8_t* cells = text_memory + row * kScreenColumns * 2;
    int end = kScreenColumns;
    while (end > 0 && cells[(end - 1) * 2] == ' ') --end;
    if (end > 0) last = row;
    // -1 never equals a packed colour, so the first cell of each row always sets both colours.
    int64_t fg = -1;
    int64_t bg = -1;
    for (int col = 0; col < end; ++col) {
      const uint8_t attr = cells[col * 2 + 1];
      uint8_t rgb[3];
      TextColourRgb(vga, attr & 0x0F, rgb);
      if (colour && Pack(rgb) != fg)
        AppendColour(rows[row], 38, static_cast<uint32_t>(fg = Pack(rgb)));
      TextColourRgb(vga, (attr >> 4) & 0x07, rgb);
      if (colour && Pack(rgb) != bg)
        AppendColour(rows[row], 48, static_cast<uint32_t>(bg = Pack(rgb)));
      rows[row] += Cp437ToUtf8(cells[col * 2]);
    }
    // Resetting at each line's end keeps the colours from spilling onto the rest of the terminal
    // line.
    if (colour && end > 0) rows[row] += "\x1b[0m";
  }
  std::string out;
  for (int row = 0; row <= last; ++row) out += rows[row] + "\n";
  return out;
}

// An 80 x 24 terminal gives width min(80, 64, 320) = 64, height 64 x 3 / 4 = 48 (already even), so
// 24 cell rows from column (80 - 64) / 2 + 1 = 9. The floors of 4 and 2 keep a tiny terminal from
// giving a zero size, which RenderGraphics divides by.
TerminalFit FitPicture(int cols, int rows) {
  // Half blocks make roughly square pixels; the VGA picture fills a 4:3 screen.
  int width = std::min({cols, rows * 2 * 4 / 3, kMode13Width});
  width = std::max(width, 4);
  int height = std::max(width * 3 / 4 / 2 * 2, 2);
  return TerminalFit{width, height, std::max((cols - width) / 2, 0) + 1};
}

TerminalVgaPresenter::TerminalVgaPresenter(int out_fd, int cols, int rows, bool text_only)
    : out_fd_(out_fd), cols_(std::max(cols, 1)), rows_(std::max(rows, 1)), text_only_(text_only) {}

void TerminalVgaPresenter::Show(const Vga& vga) {
  // Without a clock now stays 0, so after the first drawing in a mode Show draws again only on a
  // mode change; Flush still draws.
  const uint64_t now = TheMachine().clock != nullptr ? clock().MonotonicMs() : 0;
  if (vga.mode() == drawn_mode_ && now - last_draw_ms_ < kTerminalDrawEveryMs) return;
  last_draw_ms_ = now;
  Flush(vga);
}

void TerminalVgaPresenter::Flush(const Vga& vga) {
  TextScreen* screen = TheMachine().screen;
  const std::string frame = Render(vga, screen != nullptr ? screen->Memory() : nullptr);
  WriteWhole(out_fd_, frame.data(), frame.size(), kFrameWaitMs);
}

std::string TerminalVgaPresenter::Render(const Vga& vga, const uint8_t* text_memory) {
  std::string out;
  const bool graphics = vga.mode() == video_mode::kGraphics320x200;
  // With text_only and mode 13h nothing is sent and drawn_mode_ stays the text mode, so a return
  // to that mode carries on from the kept cells without clearing.
  if (graphics && text_only_) return out;
  if (vga.mode() != drawn_mode_) {
    out += kClearAndHideCursor;
    drawn_mode_ = vga.mode();
    // After the clear every cell is unknown, so the next pass writes all of them; cursor and
    // colours at -1 force an explicit move and both SGR codes for the first cell.
    cells_.assign(static_cast<size_t>(cols_) * rows_, Cell{});
    known_.assign(cells_.size(), false);
    cursor_col_ = cursor_row_ = -1;
    sgr_fg_ = sgr_bg_ = -1;
  }
  if (graphics) {
    RenderGraphics(vga, out);
  } else {
    RenderText(vga, text_memory, out);
  }
  return out;
}

void TerminalVgaPresenter::Put(int col, int row, const Cell& cell, std::string& out) {
  // col and row are 1-based, as in the cursor escape; cells beyond the terminal's size are
  // dropped.
  if (col > cols_ || row > rows_) return;
  const size_t at = static_cast<size_t>(row - 1) * cols_ + (col - 1);
  if (known_[at] && cells_[at] == cell) return;
  known_[at] = true;
  cells_[at] = cell;
  // Each character moves the terminal cursor one column, so neighbouring cells in a row need no
  // move. At the right edge cursor_col_ becomes cols_ + 1, which no cell has, so the next row
  // begins with a move.
  if (col != cursor_col_ || row != cursor_row_) {
    out += "\x1b[" + std::to_string(row) + ';' + std::to_string(col) + 'H';
  }
  if (sgr_fg_ != cell.fg) AppendColour(out, 38, cell.fg);
  if (sgr_bg_ != cell.bg) AppendColour(out, 48, cell.bg);
  sgr_fg_ = cell.fg;
  sgr_bg_ = cell.bg;
  if (cell.glyph == kHalfBlockGlyph) {
    out += kUpperHalfBlock;
  } else {
    out += Cp437ToUtf8(static_cast<uint8_t>(cell.glyph));
  }
  cursor_col_ = col + 1;
  cursor_row_ = row;
}

void TerminalVgaPresenter::RenderGraphics(const Vga& vga, std::string& out) {
  const TerminalFit fit = FitPicture(cols_, rows_);
  uint32_t colours[256];
  for (int i = 0; i < 256; ++i) {
    const DacColour c = vga.PeekDac(i);
    const uint8_t rgb[3] = {ComponentTo8Bit(c.red), ComponentTo8Bit(c.green),
                            ComponentTo8Bit(c.blue)};
    colours[i] = Pack(rgb);
  }
  const uint8_t* memory = vga.Memory();
  // The average colour of the VGA pixels under terminal pixel (x, y).
  const auto pixel = [&](int x, int y) {
    // Each terminal pixel averages a block of VGA pixels: at width 64, x = 0 covers VGA columns
    // 0-4. The fitted height can exceed the VGA's 200 rows, so the max keeps at least one source
    // row per pixel.
    const int x0 = x * kMode13Width / fit.width;
    const int x1 = std::max((x + 1) * kMode13Width / fit.width, x0 + 1);
    const int y0 = y * kMode13Height / fit.height;
    const int y1 = std::max((y + 1) * kMode13Height / fit.height, y0 + 1);
    uint32_t sum[3] = {0, 0, 0};
    for (int sy = y0; sy < y1; ++sy) {
      for (int sx = x0; sx < x1; ++sx) {
        const uint32_t c = colours[memory[sy * kMode13Width + sx]];
        sum[0] += c >> 16;
        sum[1] += (c >> 8) & 0xFF;
        sum[2] += c & 0xFF;
      }
    }
    const uint32_t n = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
    const uint8_t rgb[3] = {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                            static_cast<uint8_t>(sum[2] / n)};
    return Pack(rgb);
  };
  // Each terminal row holds two pixel rows: the upper half block shows the top pixel as foreground
  // and the lower as background, which is why FitPicture keeps the height even.
  for (int row = 0; row < fit.height / 2; ++row) {
    for (int x = 0; x < fit.width; ++x) {
      Put(fit.left + x, row + 1, Cell{kHalfBlockGlyph, pixel(x, row * 2), pixel(x, row * 2 + 1)},
          out);
    }
  }
}

void TerminalVgaPresenter::RenderText(const Vga& vga, const uint8_t* text_memory,
                                      std::string& out) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      const int at = (row * kScreenColumns + col) * 2;
      const uint8_t ch = text_memory != nullptr ? text_memory[at] : ' ';
      const uint8_t attr = text_memory != nullptr ? text_memory[at + 1] : 0x07;
      uint8_t fg[3];
      uint8_t bg[3];
      TextColourRgb(vga, attr & 0x0F, fg);
      TextColourRgb(vga, (attr >> 4) & 0x07, bg);
      // The glyph here is a character byte, which can never equal the half block's code, so Put
      // tells the two kinds of cell apart by it.
      Put(col + 1, row + 1, Cell{ch, Pack(fg), Pack(bg)}, out);
    }
  }
}

}  // namespace pc
