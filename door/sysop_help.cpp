// The caller sees nothing of this screen, and the caller's keys wait until it is gone.
#include "door/sysop_help.h"

#include <cstdint>
#include <string>

#include "door/ansi_colour.h"
#include "door/box_characters.h"
#include "door/local_screen.h"
#include "door/sysop_keys.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace dl {

namespace {

using namespace box;

constexpr uint8_t kBoxColour = 14;
constexpr uint8_t kKeyColour = 11;
constexpr uint8_t kNameColour = 7;
constexpr uint8_t kPromptColour = 10;
constexpr int kPromptRow = 20;
constexpr int kBoxInside = 30;

// Each byte goes straight to WriteChar, so no colour codes are carried out; text here is shown as
// written.
void Write(const std::string& text) {
  for (char c : text) pc::screen().WriteChar(static_cast<uint8_t>(c));
}

void WriteLine(const std::string& text) {
  Write(text + "\r\n");
}

}  // namespace

void HotKeyHelp() {
  pc::TextScreen& screen = pc::screen();
  SaveScreen();
  screen.ClrScr();
  WriteLine("");
  WriteLine("");
  // The local colours are saved before the box colour is set, and put back before the screen is
  // restored.
  const uint8_t fore = Colours().LocalFore;
  const uint8_t back = Colours().LocalBack;
  SetLocalColour(kBoxColour);
  const std::string rule(kBoxInside, kLine);
  WriteLine(std::string(1, kTopLeft) + rule + kTopRight);
  WriteLine(std::string(1, kSide) + " MERIDUN: VESK 2 Hot-Key Help " + kSide);
  WriteLine(std::string(1, kBottomLeft) + rule + kBottomRight);
  WriteLine("");
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const SysopKeySlot& slot = SysopKey(letter);
    if (slot.name.empty()) continue;
    SetLocalColour(kKeyColour);
    Write(std::string("ALT-") + letter + ":  ");
    SetLocalColour(kNameColour);
    WriteLine(slot.name);
  }
  // The prompt always goes to row 20, however many keys are listed above it.
  screen.GotoXY(1, kPromptRow);
  SetLocalColour(kPromptColour);
  Write("- Any key to continue -");
  // The key comes from the local keyboard and is discarded; it only ends the wait.
  pc::keyboard().ReadKey();
  SetLocalColour(fore);
  SetLocalBackground(back);
  RestoreScreen();
}

}  // namespace dl
