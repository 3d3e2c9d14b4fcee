// One caller's byte stream read by the two families of terminals a door meets: libvterm for the
// VT100/xterm family (every telnet and ssh client today, in UTF-8, so the line carries the utf8
// option) and the door's own local ANSI interpreter for the ANSI-BBS family, which reads the
// same stream in code page 437. Both are 80 x 24, a caller's usual screen.
#pragma once

#include <string>
#include <string_view>

#include "door/local_ansi.h"
#include "platform/console_cp437.h"
#include "platform/machine.h"
#include "platform/text_screen_memory.h"
#include "tests/support/terminal.h"

namespace e2e {

class CallerFamilies {
 public:
  static constexpr int kRows = 24;
  static constexpr int kCols = 80;

  struct Cell {
    std::string text;  // UTF-8 of the code page 437 character
    int fore = 7;      // PC colour, 16 added when blinking
    int back = 0;
  };

  CallerFamilies() { ansi_.SetWindow(pc::Window{1, 1, kCols, kRows}); }

  // Bytes of a line with the utf8 option, as they arrive.
  void Feed(std::string_view utf8) {
    vt_.Feed(utf8);
    pc::Machine machine;
    machine.screen = &ansi_;
    const pc::MachineScope scope(machine);
    dl::AnsiWrite(ansi_state_, Cp437Of(utf8), false);
  }

  Cell Vt(int col, int row) const {
    const VTermScreenCell cell = vt_.Cell(col, row);
    Cell out;
    const int byte = pc::UnicodeToCp437(cell.chars[0] == 0 ? U' ' : cell.chars[0]);
    out.text = Glyph(byte < 0 ? '?' : static_cast<uint8_t>(byte));
    const testing_support::Terminal::PcColours colours = vt_.ColoursAt(col, row);
    out.fore = colours.fore;
    out.back = colours.back;
    return out;
  }
  Cell AnsiBbs(int col, int row) const {
    const uint8_t attr = ansi_.AttrAt(col, row);
    return Cell{Glyph(ansi_.CharAt(col, row)), (attr & 0x0F) + ((attr & 0x80) != 0 ? 16 : 0),
                (attr >> 4) & 7};
  }
  std::string VtRow(int row) const {
    std::string text;
    for (int col = 1; col <= kCols; ++col) text += Vt(col, row).text;
    return text;
  }
  std::string AnsiBbsRow(int row) const {
    std::string text;
    for (int col = 1; col <= kCols; ++col) text += AnsiBbs(col, row).text;
    return text;
  }

 private:
  static std::string Glyph(uint8_t byte) {
    return byte == 0 ? std::string(" ") : std::string(pc::Cp437ToUtf8(byte));
  }
  // The code page 437 bytes the door wrote, from their UTF-8; a character split between two
  // reads waits for its rest.
  std::string Cp437Of(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte < 0x80) {
        out += c;
        continue;
      }
      if (byte >= 0xC0) {
        code_point_ = byte & (byte >= 0xF0 ? 0x07 : byte >= 0xE0 ? 0x0F : 0x1F);
        pending_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        continue;
      }
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (pending_ > 0 && --pending_ == 0) {
        const int cp437 = pc::UnicodeToCp437(code_point_);
        out += cp437 < 0 ? '?' : static_cast<char>(cp437);
      }
    }
    return out;
  }

  testing_support::Terminal vt_{testing_support::TerminalOptions{.rows = kRows, .cols = kCols}};
  pc::MemoryTextScreen ansi_;
  dl::AnsiState ansi_state_;
  char32_t code_point_ = 0;
  int pending_ = 0;
};

}  // namespace e2e
