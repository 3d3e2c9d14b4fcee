#include "installer/field_editor.h"

#include <algorithm>

#include "installer/console_io.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/colour_text.h"
#include "util/numbers.h"
#include "util/text.h"

namespace dl {

namespace {

struct Field {
  int x = 1;  // first column, window-relative like the cursor
  int y = 1;
  int w = 0;
  std::string text;
};

// Writes each character of the text as its glyph straight into the cells from column x, and
// blanks after it up to column x + w: no control character moves the cursor or sounds.
void PaintPlain(const Field& field, std::string_view text) {
  pc::TextScreen& screen = pc::screen();
  const pc::Window window = screen.GetWindow();
  const int row = window.top + field.y - 1;
  if (row < 1 || row > pc::kScreenRows) return;
  uint8_t* memory = screen.Memory();
  const uint8_t attr = screen.TextAttr();
  for (int i = 0; i <= std::max<int>(field.w, static_cast<int>(text.size()) - 1); ++i) {
    const int col = window.left + field.x - 1 + i;
    if (col < 1 || col > pc::kScreenColumns) break;
    const size_t at = static_cast<size_t>(pc::CellOffset(col, row));
    memory[at] = i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[i]) : ' ';
    memory[at + 1] = attr;
  }
}

void Repaint(const Field& field) {
  PaintPlain(field, field.text);
}

void CursorTo(const Field& field, int col) {
  pc::screen().GotoXY(col, field.y);
}

enum class Editor { kText, kNumber };

// Whether the editor acts on the extended key; the number editor knows fewer of them.
bool Knows(Editor editor, char scan) {
  if (editor == Editor::kText) return true;
  return scan != pc::scan::kPgUp && scan != pc::scan::kEnd && scan != pc::scan::kPgDn;
}

void ExtendedKey(Editor editor, Field& field, char scan, int c) {
  if (!Knows(editor, scan)) return;
  const int length = static_cast<int>(field.text.size());
  switch (scan) {
    case pc::scan::kDelete:
      if (c - field.x < length) field.text.erase(static_cast<size_t>(c - field.x), 1);
      Repaint(field);
      CursorTo(field, c);
      break;
    case pc::scan::kInsert:
      InsertMode() = !InsertMode();
      ModeCursorShape();
      break;
    case pc::scan::kHome:
    case pc::scan::kPgUp:
      CursorTo(field, field.x);
      break;
    case pc::scan::kEnd:
    case pc::scan::kPgDn:
      CursorTo(field, field.x + length);
      break;
    case pc::scan::kLeft:
      if (c > field.x) CursorTo(field, c - 1);
      break;
    case pc::scan::kRight:
      if (c - field.x < length) CursorTo(field, c + 1);
      break;
    default:
      break;
  }
}

void Backspace(Field& field, int c) {
  if (c <= field.x) return;
  const size_t at = static_cast<size_t>(c - field.x - 1);
  if (at < field.text.size()) field.text.erase(at, 1);
  Repaint(field);
  CursorTo(field, c - 1);
}

void TypeCharacter(Field& field, char ch, int c) {
  // Typing at the end of a full field works on its last character.
  if (c >= field.x + field.w) c = std::max(field.x, c - 1);
  const size_t at = std::min(static_cast<size_t>(c - field.x), field.text.size());
  if (InsertMode()) {
    field.text.insert(at, 1, ch);
    if (static_cast<int>(field.text.size()) > field.w) field.text.resize(field.w);
    Repaint(field);
    CursorTo(field, c + 1);
  } else {
    if (at == field.text.size()) {
      field.text.push_back(ch);
    } else {
      field.text[at] = ch;
    }
    Repaint(field);
    CursorTo(field, c + 1);
  }
}

// The edit itself, up to the trimmed answer; the caller draws the result.
std::string RunEditor(Editor editor, Field& field, std::string_view default_text,
                      int16_t background, int16_t foreground) {
  field.text = std::string(default_text.substr(0, std::max<int>(field.w, 0)));
  if (field.x > 0 && field.y > 0) pc::screen().GotoXY(field.x, field.y);
  field.x = pc::screen().WhereX();
  field.y = pc::screen().WhereY();
  if (background > 0) {
    SetConsoleBackground(background);
    SetConsoleColour(foreground);
  }
  Repaint(field);
  CursorTo(field, field.x);
  ModeCursorShape();
  bool first = true;
  while (true) {
    const int c = pc::screen().WhereX();
    const char k = ReadConsoleChar();
    if (first && k == kBackspaceKey) {
      // Backspace first empties the field rather than typing a control character into it.
      first = false;
      field.text = std::string(static_cast<size_t>(field.w), ' ');
      Repaint(field);
      CursorTo(field, field.x);
      continue;
    }
    if (first && k != 0 && k != kEnterKey && k != kEscKey) {
      // A first character replaces the default rather than editing it.
      first = false;
      field.text = PadRight(std::string(1, k), field.w);
      Repaint(field);
      CursorTo(field, field.x + 1);
      continue;
    }
    first = false;
    if (k == kEnterKey) break;
    if (k == kEscKey) {
      field.text = std::string(default_text);
      break;
    }
    if (k == 0) {
      ExtendedKey(editor, field, ReadConsoleChar(), c);
    } else if (k == kBackspaceKey) {
      Backspace(field, c);
    } else {
      TypeCharacter(field, k, c);
    }
  }
  return TrimTrailing(field.text);
}

// The end of every edit: no cursor, back at the field's start.
void LeaveField(const Field& field) {
  HideCursorShape();
  pc::screen().GotoXY(field.x, field.y);
}

// Blanks from the end of a text of the visible width to column x + w.
std::string BlanksAfter(const Field& field, size_t visible) {
  const int n = field.w - static_cast<int>(visible) + 1;
  return n > 0 ? std::string(static_cast<size_t>(n), ' ') : std::string();
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The decimal value of digits; false when it does not fit 32 bits.
bool DigitsValue(std::string_view digits, int32_t& value) {
  int64_t n = 0;
  for (char c : digits) {
    n = n * 10 + (c - '0');
    if (n > INT32_MAX) return false;
  }
  value = static_cast<int32_t>(n);
  return true;
}

}  // namespace

std::string EditField(int16_t x, int16_t y, int16_t w, int16_t background, int16_t foreground,
                      std::string_view default_text) {
  Field field{x, y, std::max<int>(w, 0), {}};
  std::string result =
      RunEditor(Editor::kText, field, CutText(default_text), background, foreground);
  LeaveField(field);
  SetConsoleBackground(0);
  ConsolePrint(result);
  ConsolePrint(BlanksAfter(field, StripCodes(result).size()));
  return result;
}

int32_t EditNumber(int16_t x, int16_t y, int16_t w, int16_t background, int16_t foreground,
                   int32_t default_value) {
  const uint8_t background_bits = pc::screen().TextAttr() & ~pc::text_attr::kForeground;
  Field field{x, y, std::max<int>(w, 0), {}};
  std::string text =
      RunEditor(Editor::kNumber, field, NumberText(default_value), background, foreground);
  LeaveField(field);
  pc::screen().SetTextAttr(static_cast<uint8_t>(
      (pc::screen().TextAttr() & pc::text_attr::kForeground) | background_bits));
  if (text.empty()) text.push_back('0');
  int32_t value = default_value;
  if (AllDigits(text) && !DigitsValue(text, value)) value = default_value;
  PaintPlain(field, text);
  const int after = field.x + std::max<int>(field.w, static_cast<int>(text.size()) - 1) + 1;
  pc::screen().GotoXY(std::min(after, pc::kScreenColumns), field.y);
  return value;
}

}  // namespace dl
