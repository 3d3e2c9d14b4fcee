#include "door/local_ansi.h"

#include "door/text_colour.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/colour_codes.h"

namespace dl {

namespace {

constexpr char kFormFeed = 12;
constexpr char kTab = 9;
constexpr char kEsc = 27;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

constexpr uint8_t kNormalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kBrightColour[8] = {8, 12, 10, 14, 9, 13, 11, 15};
constexpr int kBlinking = 128;
constexpr int kTabWidth = 8;

AnsiState echo_state;
AnsiState screen_state;

// The colour of a code on the local screen: the table but for the codes it lacks.
int LocalColourOf(char code) {
  if (kCodesTheLocalScreenLacks.find(code) != std::string_view::npos) return -1;
  return ColourOfCode(code);
}

void ClearWindow() {
  pc::screen().ClrScr();
}

void LineEnd() {
  pc::screen().WriteChar(kCarriageReturn);
  pc::screen().WriteChar(kLineFeed);
}

bool IsDigit(std::string_view s, size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

bool IsFinal(char c) {
  switch (c) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'J':
    case 'K':
    case 'f':
    case 'k':
    case 'm':
    case 's':
    case 'u':
      return true;
    default:
      return false;
  }
}

// A number at i: one digit, or two when the next is a digit too. Returns the digits used (0, 1
// or 2) and the value, or the fallback when no number starts there.
size_t ReadNumber(std::string_view s, size_t i, int fallback, int& value) {
  if (!IsDigit(s, i)) {
    value = fallback;
    return 0;
  }
  if (IsDigit(s, i + 1)) {
    value = (s[i] - '0') * 10 + (s[i + 1] - '0');
    return 2;
  }
  value = s[i] - '0';
  return 1;
}

void ClearSequence(AnsiState& state) {
  state.in_sequence = false;
  state.just_after_esc = false;
  state.collected = Text();
  state.bold = false;
  state.blink = false;
}

void Append(Text& text, char c) {
  // A full text takes no more, as a string[255] would.
  if (text.length < Text::kCapacity) {
    text.chars[text.length] = c;
    ++text.length;
  }
}

// A move by a count of rows or columns, made only when the target is on the screen; GotoXY
// itself refuses a target outside the window.
void MoveBy(int dx, int dy) {
  const int x = pc::screen().WhereX() + dx;
  const int y = pc::screen().WhereY() + dy;
  if (x < 1 || x > pc::kScreenColumns || y < 1 || y > pc::kScreenRows) return;
  pc::screen().GotoXY(x, y);
}

void CloseAttributeSequence(AnsiState& state) {
  if (state.reset_seen) {
    if (!state.foreground_given && !state.background_given) {
      TextColour(7);
      TextBackground(0);
      state.colour_index = 7;
    }
    if (!state.foreground_given && state.background_given) {
      TextColour(7);
      state.colour_index = 7;
    }
    // These read the colour index as the two rules above left it.
    const int now = state.colour_index & 7;
    if (state.bold && !state.foreground_given) TextColour(kBrightColour[now]);
    if (state.blink && !state.foreground_given) TextColour(kNormalColour[now] + kBlinking);
    if (state.blink && state.bold && !state.foreground_given) {
      TextColour(kBrightColour[now] + kBlinking);
    }
    if (state.foreground_given && !state.background_given) TextBackground(0);
  }
  if (!state.any_attribute) TextColour(kBrightColour[state.colour_index & 7]);
  if (state.bold && !state.foreground_given) TextColour(kBrightColour[state.colour_index & 7]);
  state.reset_seen = false;
  state.any_attribute = false;
  state.foreground_given = false;
  state.background_given = false;
}

}  // namespace

void AnsiWrite(AnsiState& state, std::string_view text, bool colour_codes) {
  if (pc::TheMachine().screen == nullptr) return;
  pc::TextScreen& screen = pc::screen();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kFormFeed) {
      ClearWindow();
    } else if (c == kTab) {
      // Blanks up to a column that is a multiple of eight; never more than eight, so a narrow
      // window cannot keep it going for ever.
      int blanks = 0;
      do {
        screen.WriteChar(' ');
        ++blanks;
      } while (screen.WhereX() % kTabWidth != 0 && blanks < kTabWidth);
    } else if (c == kEsc) {
      state.in_sequence = true;
      state.just_after_esc = true;
    } else if (colour_codes && c == kCodeMark) {
      if (i + 1 >= text.size()) continue;
      const char code = text[++i];
      switch (code) {
        case kBackgroundCode:
          if (i + 1 < text.size()) {
            const char digit = text[++i];
            if (digit >= '0' && digit <= kLastLocalBackgroundDigit) TextBackground(digit - '0');
          }
          break;
        case 'c':
        case 'C':
          ClearWindow();
          ClearSequence(state);
          LineEnd();
          LineEnd();
          break;
        case '\\':
          LineEnd();
          break;
        default:
          if (const int colour = LocalColourOf(code); colour >= 0) TextColour(colour);
          break;
      }
    } else if (state.in_sequence) {
      if (state.just_after_esc && c != '[') {
        // Not a sequence after all: the ESC shows, this character is lost.
        ClearSequence(state);
        screen.WriteChar(static_cast<uint8_t>(kEsc));
        continue;
      }
      state.just_after_esc = false;
      Append(state.collected, c);
      if (c == kCarriageReturn) {
        state.in_sequence = false;
        state.collected = Text();
      } else if (IsFinal(c)) {
        state.in_sequence = false;
        ExecuteSequence(state, state.collected.view());
        state.collected = Text();
      }
    } else {
      screen.WriteChar(static_cast<uint8_t>(c));
    }
  }
}

void ExecuteSequence(AnsiState& state, std::string_view s) {
  if (pc::TheMachine().screen == nullptr || s.size() < 2) return;
  pc::TextScreen& screen = pc::screen();
  // A text that filled up lost its final character: nothing to carry out.
  const char final_char = s.back();
  switch (final_char) {
    case 'K':
    case 'k':  // EL - erase to the end of the line
      screen.ClrEol();
      break;
    case 's':  // SCP - save the cursor
      state.saved_column = static_cast<uint8_t>(screen.WhereX());
      state.saved_row = static_cast<uint8_t>(screen.WhereY());
      break;
    case 'u':  // RCP - restore the cursor
      screen.GotoXY(state.saved_column, state.saved_row);
      break;
    case 'A':
    case 'B':
    case 'C':
    case 'D': {  // CUU, CUD, CUF, CUB - cursor moves, made whole or not at all
      int n = 1;
      ReadNumber(s, 1, 1, n);
      if (final_char == 'A') MoveBy(0, -n);
      if (final_char == 'B') MoveBy(0, n);
      if (final_char == 'C') MoveBy(n, 0);
      if (final_char == 'D') MoveBy(-n, 0);
      break;
    }
    case 'H':
    case 'f': {  // CUP - cursor position, row first
      int row = 1;
      int column = 1;
      const size_t after_row = 1 + ReadNumber(s, 1, 1, row) + 1;
      ReadNumber(s.substr(0, s.size() - 1), after_row, 1, column);
      screen.GotoXY(column, row);
      break;
    }
    case 'm':
    case 'J': {  // SGR, and ED read the same way
      const size_t end = s.size() - 1;
      const std::string_view params = s.substr(0, end);
      for (size_t i = 1; i < end; ++i) {
        int value = 0;
        const size_t digits = ReadNumber(params, i, 0, value);
        if (digits == 0) continue;
        ApplyAttribute(state, value);
        i += digits - 1;
      }
      CloseAttributeSequence(state);
      break;
    }
    default:
      break;
  }
}

void ApplyAttribute(AnsiState& state, int p) {
  if (p == 0) {
    state.bold = false;
    state.blink = false;
    state.reset_seen = true;
    state.any_attribute = true;
  } else if (p == 1) {
    state.bold = true;
  } else if (p == 2) {
    ClearWindow();
    state.any_attribute = true;
  } else if (p == 5) {
    state.blink = true;
    state.any_attribute = true;
  } else if (p >= 30 && p <= 37) {
    state.colour_index = static_cast<uint16_t>(p - 30);
    const int colour = state.bold ? kBrightColour[p - 30] : kNormalColour[p - 30];
    TextColour(colour + (state.blink ? kBlinking : 0));
    state.foreground_given = true;
    state.any_attribute = true;
  } else if (p >= 40 && p <= 47) {
    TextBackground(kNormalColour[p - 40]);
    state.background_given = true;
    state.any_attribute = true;
  }
}

void EchoWrite(std::string_view text) {
  AnsiWrite(echo_state, text, false);
}

void ScreenWrite(std::string_view text) {
  ClearSequence(screen_state);
  AnsiWrite(screen_state, text, true);
}

void ResetEcho() {
  ClearSequence(echo_state);
}

}  // namespace dl
