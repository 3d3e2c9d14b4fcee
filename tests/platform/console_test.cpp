/*
 * Checks the console layer: code page 437 conversions, PC text attributes as ANSI SGR sequences,
 * the renderer that turns a screen buffer into terminal output, and the choice of console. The
 * renderer tests depend on call order: the first Render sends a whole frame, and each later one
 * sends only what changed since the previous call or since Invalidate.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <string>

#include "platform/console_cp437.h"
#include "platform/console_render.h"
#include "platform/console_setup.h"

namespace pc {
namespace {

TEST(Cp437, GlyphsAsUtf8) {
  const struct {
    uint8_t byte;
    const char* utf8;
  } cases[] = {
      {0x00, " "}, {0x01, "☺"},      {0x10, "►"}, {0x1B, "←"}, {'A', "A"},  {0x7F, "⌂"},
      {0x80, "Ç"}, {0x9E, "₧"},      {0xB0, "░"}, {0xB3, "│"}, {0xBA, "║"}, {0xBB, "╗"},
      {0xC4, "─"}, {0xC5, "┼"},      {0xC9, "╔"}, {0xCD, "═"}, {0xD9, "┘"}, {0xDA, "┌"},
      {0xDB, "█"}, {0xDF, "▀"},      {0xE1, "ß"}, {0xE6, "µ"}, {0xF9, "∙"}, {0xFA, "·"},
      {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Cp437ToUtf8(c.byte), c.utf8) << int(c.byte);
}

// Every byte from 0x80 up must survive a trip to Unicode and back; ASCII passes through unchanged,
// and a character with no code page 437 byte answers -1.
TEST(Cp437, EveryHighByteMapsBackToItself) {
  for (int b = 0x80; b < 0x100; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b);
  }
  EXPECT_EQ(UnicodeToCp437(U'x'), 'x');
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
}

// The attribute byte is read as low nibble foreground, bits 4 to 6 background and bit 7 blink:
// 0x8C gives 5 for blink, 91 for light red C and 40 for background 0. PC colour numbers differ
// from ANSI ones, so PC background 1 becomes 44.
TEST(ConsoleRender, AttributesAsSgr) {
  const struct {
    uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x07, "\x1b[0;37;40m"},    // light grey on black
      {0x1F, "\x1b[0;97;44m"},    // white on blue: bright foreground code
      {0x4E, "\x1b[0;93;41m"},    // yellow on red
      {0x03, "\x1b[0;36;40m"},    // PC cyan is ANSI 6
      {0x8C, "\x1b[0;5;91;40m"},  // blinking light red
      {0x60, "\x1b[0;30;43m"},    // black on brown
  };
  for (const auto& c : cases) EXPECT_EQ(SgrForAttribute(c.attr), c.sgr) << int(c.attr);
}

// Each cell is two bytes, character then attribute, and every cell starts as a space on attribute
// 0x07 so the first frame is known.
struct Grid {
  std::array<uint8_t, kScreenBytes> memory{};
  Grid() {
    for (int i = 0; i < kScreenBytes; i += 2) {
      memory[i] = ' ';
      memory[i + 1] = 0x07;
    }
  }
  // Columns and rows are passed 1-based here, as the expected output below shows: (80, 25) is sent
  // as row 25, column 80.
  void Put(int col, int row, uint8_t ch, uint8_t attr) {
    const int offset = CellOffset(col, row);
    memory[offset] = ch;
    memory[offset + 1] = attr;
  }
};

TEST(ConsoleRender, FirstFrameIsWholeThenOnlyChangedCells) {
  Grid grid;
  ConsoleRenderer renderer;
  const std::string first = renderer.Render(grid.memory.data(), 1, 1, 0x0D0E, 16);
  // rfind at position 0 is a starts-with test: a whole frame opens by turning off autowrap,
  // resetting attributes, clearing and homing before the first cell's colours.
  EXPECT_EQ(first.rfind("\x1b[?7l\x1b[0m\x1b[2J\x1b[1;1H\x1b[0;37;40m", 0), 0u);
  EXPECT_NE(first.find("\x1b[3 q\x1b[?25h"), std::string::npos);  // underline cursor shown

  // Nothing changed, cursor still: nothing to send.
  EXPECT_EQ(renderer.Render(grid.memory.data(), 1, 1, 0x0D0E, 16), "");

  grid.Put(10, 3, 0xC9, 0x1F);
  grid.Put(11, 3, 0xCD, 0x1F);
  grid.Put(80, 25, 'Z', 0x8C);
  // Changed cells go out in row order; the two adjacent cells on row 3 share one cursor move and
  // one SGR, and the output ends by placing the cursor at its new position.
  EXPECT_EQ(renderer.Render(grid.memory.data(), 12, 3, 0x0D0E, 16),
            "\x1b[3;10H\x1b[0;97;44m╔═"
            "\x1b[25;80H\x1b[0;5;91;40mZ"
            "\x1b[3;12H");
}

TEST(ConsoleRender, CursorMovesAndShapesAlone) {
  Grid grid;
  ConsoleRenderer renderer;
  renderer.Render(grid.memory.data(), 1, 1, 0x0D0E, 16);
  EXPECT_EQ(renderer.Render(grid.memory.data(), 5, 7, 0x0D0E, 16), "\x1b[7;5H");
  EXPECT_EQ(renderer.Render(grid.memory.data(), 5, 7, 0x2000, 16), "\x1b[?25l");          // hidden
  EXPECT_EQ(renderer.Render(grid.memory.data(), 5, 7, 0x000F, 16), "\x1b[1 q\x1b[?25h");  // block
  renderer.Invalidate();
  EXPECT_EQ(renderer.Render(grid.memory.data(), 5, 7, 0x000F, 16).rfind("\x1b[?7l", 0), 0u);
}

// An unset or empty setting chooses stdio only when stdio is free and both sides are terminals;
// 'none' turns the console off; any other value is a device path used whatever the terminal flags.
TEST(ConsoleChoice, FromEnvironmentAndTerminals) {
  const struct {
    const char* pc_console;
    bool stdio_free, in_tty, out_tty;
    ConsoleKind kind;
    const char* device;
  } cases[] = {
      {nullptr, true, true, true, ConsoleKind::kStdio, ""},
      {"", true, true, true, ConsoleKind::kStdio, ""},
      {nullptr, true, true, false, ConsoleKind::kNone, ""},  // output piped
      {nullptr, true, false, true, ConsoleKind::kNone, ""},
      {nullptr, false, true, true, ConsoleKind::kNone, ""},  // a caller's line holds stdio
      {"none", true, true, true, ConsoleKind::kNone, ""},
      {"/dev/tty5", false, false, false, ConsoleKind::kDevice, "/dev/tty5"},
      {"/dev/pts/7", true, true, true, ConsoleKind::kDevice, "/dev/pts/7"},
  };
  for (const auto& c : cases) {
    const ConsoleChoice choice = ChooseConsole(c.pc_console, c.stdio_free, c.in_tty, c.out_tty);
    EXPECT_EQ(choice.kind, c.kind) << (c.pc_console ? c.pc_console : "(unset)");
    EXPECT_EQ(choice.device, c.device);
  }
}

TEST(ConsoleChoice, StdioHeldByACallersLine) {
  const struct {
    const char* variable;
    const char* value;
    bool held;
  } cases[] = {
      {"PC_COM1", "stdio", true},   {"PC_COM3", "stdio,telnet", true},
      {"PC_COM2", "stdiox", false}, {"PC_COM1", "tty:/dev/ttyS0", false},
      {"PC_COM4", "fd:3", false},   {"PC_COM1", "", false},
  };
  // All four variables are cleared first so the surrounding environment cannot decide the result;
  // each case then sets one alone and removes it after.
  for (const char* name : {"PC_COM1", "PC_COM2", "PC_COM3", "PC_COM4"}) unsetenv(name);
  EXPECT_FALSE(StdioHeldByLine());
  for (const auto& c : cases) {
    setenv(c.variable, c.value, 1);
    // Only the value 'stdio', alone or followed by a comma and more, counts; 'stdiox' and other
    // kinds of line do not.
    EXPECT_EQ(StdioHeldByLine(), c.held) << c.variable << "=" << c.value;
    unsetenv(c.variable);
  }
}

}  // namespace
}  // namespace pc
