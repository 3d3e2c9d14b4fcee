// The installer's console: colour-coded output on the local screen, keys read one character
// at a time as the BIOS gives them, the one-key choice, the [MORE] pause and the cursor shapes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace dl {

constexpr char kEnterKey = pc::ascii::kCarriageReturn;
constexpr char kEscKey = pc::ascii::kEscape;
constexpr char kBackspaceKey = pc::ascii::kBackspace;

// Renders the colour-coded text at the cursor on the local screen only.
void ConsolePrint(std::string_view text);
void ConsolePrintLn(std::string_view text);

// The next character from the keyboard: an extended key gives 0 and, at the next call, its
// scan code.
char ReadConsoleChar();
// Forgets the scan code an extended key still owes (for a new run or a test).
void ForgetPendingScan();

// Waits for a key of the set (any case) or Enter, which gives the set's first key; answers it
// upper case. Other keys are ignored and nothing is echoed.
char ConsoleChoice(std::string_view keys);

// "[MORE]" until a key, then erased again; the cursor ends where the prompt began.
void ConsoleMorePrompt();

// Typing inserts when true, overwrites when false; the Insert key of either editor toggles it.
bool& InsertMode();

// Cursor shapes of the current adapter's character cell.
void HideCursorShape();
void UnderlineCursorShape();
void BlockCursorShape();
// The shape that shows the typing mode: underline to insert, block to overwrite.
void ModeCursorShape();

// The CRT unit's TextColor (above 15 blinking) and TextBackground (three bits, blink kept).
void SetConsoleColour(int colour);
void SetConsoleBackground(int colour);

}  // namespace dl
