// Shows a test pattern on the local console: the 16 text colours on the 8 backgrounds, blinking
// text and the box characters; shows each key pressed as its character and scan code, and ends
// on Esc.
#include <cstdio>
#include <string>

#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/real_machine.h"
#include "platform/text_screen.h"

namespace {

void Put(const std::string& text) {
  for (char c : text) pc::screen().WriteChar(static_cast<uint8_t>(c));
}

void PutAt(int x, int y, uint8_t attr, const std::string& text) {
  pc::screen().GotoXY(x, y);
  pc::screen().SetTextAttr(attr);
  Put(text);
}

void DrawPattern() {
  pc::TextScreen& s = pc::screen();
  s.SetTextAttr(0x07);
  s.ClrScr();
  PutAt(1, 1, 0x0F, "Colours: foreground 0-F across, background 0-7 down");
  for (int back = 0; back < 8; ++back) {
    PutAt(1, 3 + back, 0x07, std::string("bg ") + static_cast<char>('0' + back) + " ");
    for (int fore = 0; fore < 16; ++fore) {
      char cell[5];
      std::snprintf(cell, sizeof cell, " %X%X ", back, fore);
      PutAt(6 + fore * 4, 3 + back, static_cast<uint8_t>((back << 4) | fore), cell);
    }
  }
  PutAt(1, 12, 0x07, "Blink: ");
  PutAt(8, 12, 0x8C, "light red blinking");
  PutAt(28, 12, 0x9E, "yellow on blue blinking");

  // Boxes drawn with the code page's single and double lines.
  const std::string single_box[] = {"\xDA\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xBF", "\xB3   \xB3   \xB3",
                                    "\xC3\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xB4",
                                    "\xC0\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xD9"};
  const std::string double_box[] = {"\xC9\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xBB", "\xBA   \xBA   \xBA",
                                    "\xCC\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xB9",
                                    "\xC8\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xBC"};
  for (int i = 0; i < 4; ++i) {
    PutAt(2, 14 + i, 0x0B, single_box[i]);
    PutAt(14, 14 + i, 0x0E, double_box[i]);
  }
  PutAt(26, 14, 0x07, "Shades: \xB0\xB0 \xB1\xB1 \xB2\xB2 \xDB\xDB \xDC\xDC \xDF\xDF");
  PutAt(26, 15, 0x07, "Symbols: \x01 \x02 \x03 \x04 \x05 \x06 \x10 \x11 \x1E \x1F \xFE \xF9");
  PutAt(26, 16, 0x07, "Letters: \x80\x81\x82 \x9B\x9C\x9D \xE0\xE1\xE3 \xF1\xF6\xF8");
  PutAt(1, 20, 0x07, "Press keys to see their codes; Esc ends.");
  // The status row straight into text memory: writing its last cell would scroll the screen.
  const std::string status = " status row";
  uint8_t* row25 = pc::screen().Memory() + 2 * 24 * pc::kScreenColumns;
  for (int col = 0; col < pc::kScreenColumns; ++col) {
    row25[2 * col] = col < static_cast<int>(status.size()) ? status[col] : ' ';
    row25[2 * col + 1] = 0x1F;
  }
  s.SetTextAttr(0x07);
  s.GotoXY(1, 21);
}

}  // namespace

int main() {
  pc::RealMachine machine;
  DrawPattern();
  for (;;) {
    const pc::KeyEvent key = pc::keyboard().ReadKey();
    char line[64];
    std::snprintf(line, sizeof line, "key: character %02Xh, scan code %02Xh   ", key.ch, key.scan);
    PutAt(1, 21, 0x0A, line);
    if (key.ch == 0x1B) break;
  }
  pc::screen().SetTextAttr(0x07);
  pc::screen().GotoXY(1, 22);
  pc::Halt(0);
}
