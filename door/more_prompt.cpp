/*
 * Pause prompts. A shared step prints the MORE prompt, waits for any key, then either wipes the
 * prompt or ends the line. The public prompts save the foreground and background around that step,
 * because the prompt's colour codes change the current colours.
 */
#include "door/more_prompt.h"

#include <string_view>

#include "door/ansi_colour.h"
#include "door/key_input.h"
#include "door/output.h"
#include "door/session_info.h"
#include "util/colour_text.h"

namespace dl {

namespace {

constexpr std::string_view kPrompt = "`r0  `9[`!MORE`9]";

IncomingMailCheck mail_check = nullptr;

// Steps up to the key and the wipe; the caller puts the colours back.
void PauseWithoutColours() {
  Print(kPrompt);
  // The width counts only visible characters, so the erase covers exactly the prompt and none of
  // its colour codes.
  const int32_t width = static_cast<int32_t>(StripCodes(kPrompt).size());
  GetKey();
  // Graphics level 1 gets a line end instead of backspacing over the prompt.
  if (Session().Graphics == 1) {
    PrintLn("");
  } else {
    EraseBack(width);
  }
}

}  // namespace

void SetIncomingMailCheck(IncomingMailCheck check) {
  mail_check = check;
}

void EraseBack(int32_t n) {
  // Back over the text, blank it, then back again, so the cursor ends where the text began.
  for (int32_t i = 0; i < n; ++i) Print("\b");
  for (int32_t i = 0; i < n; ++i) Print(" ");
  for (int32_t i = 0; i < n; ++i) Print("\b");
}

void MorePrompt() {
  const uint8_t fore = Colours().CurrentFore;
  const uint8_t back = Colours().CurrentBack;
  PauseWithoutColours();
  SetColour(fore);
  SetBackground(back);
}

void MorePromptWithMail() {
  const uint8_t fore = Colours().CurrentFore;
  const uint8_t back = Colours().CurrentBack;
  PauseWithoutColours();
  // When the check showed mail, a second pause lets the caller read it before output goes on.
  if (mail_check != nullptr && mail_check()) MorePrompt();
  SetColour(fore);
  SetBackground(back);
}

}  // namespace dl
