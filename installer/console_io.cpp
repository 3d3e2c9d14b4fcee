#include "installer/console_io.h"

#include "door/local_ansi.h"
#include "door/local_screen.h"
#include "door/text_colour.h"
#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/colour_text.h"
#include "util/text.h"

namespace dl {

namespace {

constexpr uint8_t kCursorOffLine = 0x20;  // start line with bit 5: no cursor shown
constexpr int kMorePromptColour = 2;
constexpr const char* kMorePrompt = "  `![`9MORE`!]";

// The scan code an extended key still owes its reader, or -1.
int pending_scan = -1;
bool insert_mode = true;

}  // namespace

void ConsolePrint(std::string_view text) {
  ScreenWrite(text);
}

void ConsolePrintLn(std::string_view text) {
  ScreenWrite(text);
  ScreenWrite("\r\n");
}

char ReadConsoleChar() {
  if (pending_scan >= 0) {
    const char scan = static_cast<char>(pending_scan);
    pending_scan = -1;
    return scan;
  }
  const pc::KeyEvent key = pc::keyboard().ReadKey();
  // The sysop's terminal has gone: the installer ends as on a hang-up, changing nothing more.
  if (key.ch == 0 && key.scan == 0 && pc::keyboard().Gone()) pc::Halt(0);
  if (key.ch == 0) {
    pending_scan = key.scan;
    return 0;
  }
  return static_cast<char>(key.ch);
}

void ForgetPendingScan() {
  pending_scan = -1;
}

char ConsoleChoice(std::string_view keys) {
  const std::string wanted = UpperCase(keys);
  while (true) {
    const char c = UpperCase(std::string(1, ReadConsoleChar()))[0];
    if (c == kEnterKey && !wanted.empty()) return wanted[0];
    if (wanted.find(c) != std::string::npos) return c;
  }
}

void ConsoleMorePrompt() {
  SetConsoleColour(kMorePromptColour);
  ConsolePrint(kMorePrompt);
  const size_t n = StripCodes(kMorePrompt).size();
  // One key, both halves of an extended one: its scan code must not reach the next reader.
  pc::keyboard().ReadKey();
  ForgetPendingScan();
  ConsolePrint(std::string(n, '\b') + std::string(n, ' ') + std::string(n, '\b'));
}

bool& InsertMode() {
  return insert_mode;
}

void HideCursorShape() {
  pc::screen().SetCursorShape(kCursorOffLine, 0);
}

void UnderlineCursorShape() {
  const uint16_t h = FontHeight();
  pc::screen().SetCursorShape(static_cast<uint8_t>(h - 2), static_cast<uint8_t>(h - 1));
}

void BlockCursorShape() {
  pc::screen().SetCursorShape(1, static_cast<uint8_t>(FontHeight() - 1));
}

void ModeCursorShape() {
  if (insert_mode) {
    UnderlineCursorShape();
  } else {
    BlockCursorShape();
  }
}

void SetConsoleColour(int colour) {
  TextColour(colour);
}

void SetConsoleBackground(int colour) {
  TextBackground(colour);
}

}  // namespace dl
