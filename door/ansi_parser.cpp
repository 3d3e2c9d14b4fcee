#include "door/ansi_parser.h"

#include "platform/ascii.h"
#include "util/colour_codes.h"

namespace dl {

namespace {

bool IsDigit(std::string_view s, size_t i) {
  return i < s.size() && s[i] >= '0' && s[i] <= '9';
}

bool IsFinal(char c) {
  constexpr std::string_view kFinals = "ABCDHJKfkmsu";
  return kFinals.find(c) != std::string_view::npos;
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

int NumberAt(std::string_view s, size_t i, int fallback) {
  int value = fallback;
  ReadNumber(s, i, fallback, value);
  return value;
}

// Every number of one or two digits between the "[" and the final character; whatever else
// stands there only separates them.
std::vector<int> ParameterList(std::string_view s) {
  std::vector<int> parameters;
  const size_t end = s.size() - 1;
  const std::string_view params = s.substr(0, end);
  for (size_t i = 1; i < end; ++i) {
    int value = 0;
    const size_t digits = ReadNumber(params, i, 0, value);
    if (digits == 0) continue;
    parameters.push_back(value);
    i += digits - 1;
  }
  return parameters;
}

// One finished sequence ("[", parameters, final character). A text that filled up lost its
// final character: nothing is carried out.
void Dispatch(std::string_view s, AnsiExecutor& executor) {
  if (s.size() < 2) return;
  switch (s.back()) {
    case 'K':
    case 'k':
      executor.EraseToEndOfLine();
      break;
    case 's':
      executor.SaveCursor();
      break;
    case 'u':
      executor.RestoreCursor();
      break;
    case 'A':
      executor.CursorUp(NumberAt(s, 1, 1));
      break;
    case 'B':
      executor.CursorDown(NumberAt(s, 1, 1));
      break;
    case 'C':
      executor.CursorForward(NumberAt(s, 1, 1));
      break;
    case 'D':
      executor.CursorBack(NumberAt(s, 1, 1));
      break;
    case 'H':
    case 'f': {  // row first; the column after one separating character
      int row = 1;
      const size_t after_row = 1 + ReadNumber(s, 1, 1, row) + 1;
      const int column = NumberAt(s.substr(0, s.size() - 1), after_row, 1);
      executor.CursorPosition(row, column);
      break;
    }
    case 'm':
      executor.SelectGraphicRendition(ParameterList(s));
      break;
    case 'J':
      executor.EraseInDisplay(ParameterList(s));
      break;
    default:
      break;
  }
}

void Append(Text& text, char c) {
  // A full text takes no more, as a string[255] would.
  if (text.length < Text::kCapacity) {
    text.chars[text.length] = c;
    ++text.length;
  }
}

// The colour of a code on the local screen: the table but for the codes it lacks.
int LocalColourOfCode(char code) {
  if (kCodesTheLocalScreenLacks.find(code) != std::string_view::npos) return -1;
  return ColourOfCode(code);
}

}  // namespace

void AnsiParser::Reset() {
  in_sequence_ = false;
  just_after_esc_ = false;
  collected_ = Text();
}

void AnsiParser::Abandon(AnsiExecutor& executor) {
  Reset();
  executor.SequenceAbandoned();
}

void AnsiParser::Feed(std::string_view text, bool local_colour_codes, AnsiExecutor& executor) {
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == pc::ascii::kFormFeed) {
      executor.ClearWindow();
    } else if (c == pc::ascii::kTab) {
      executor.Tab();
    } else if (c == pc::ascii::kEscape) {
      in_sequence_ = true;
      just_after_esc_ = true;
    } else if (local_colour_codes && c == kCodeMark) {
      ColourCode(text, i, executor);
    } else if (in_sequence_) {
      SequenceChar(c, executor);
    } else {
      executor.WriteChar(static_cast<uint8_t>(c));
    }
  }
}

// The code after the backtick at i; i is left on the last character the code took.
void AnsiParser::ColourCode(std::string_view text, size_t& i, AnsiExecutor& executor) {
  if (i + 1 >= text.size()) return;
  const char code = text[++i];
  switch (code) {
    case kBackgroundCode:
      if (i + 1 < text.size()) {
        const char digit = text[++i];
        if (digit >= '0' && digit <= kLastLocalBackgroundDigit) {
          executor.LocalBackground(digit - '0');
        }
      }
      break;
    case 'c':
    case 'C':
      executor.ClearWindow();
      Abandon(executor);
      executor.LineEnd();
      executor.LineEnd();
      break;
    case '\\':
      executor.LineEnd();
      break;
    default:
      if (const int colour = LocalColourOfCode(code); colour >= 0) executor.LocalColour(colour);
      break;
  }
}

void AnsiParser::SequenceChar(char c, AnsiExecutor& executor) {
  if (just_after_esc_ && c != '[') {
    // Not a sequence after all: the ESC shows, this character is lost.
    Abandon(executor);
    executor.WriteChar(pc::ascii::kEscape);
    return;
  }
  just_after_esc_ = false;
  Append(collected_, c);
  if (c == pc::ascii::kCarriageReturn) {
    in_sequence_ = false;
    collected_ = Text();
  } else if (IsFinal(c)) {
    in_sequence_ = false;
    Dispatch(collected_.view(), executor);
    collected_ = Text();
  }
}

}  // namespace dl
