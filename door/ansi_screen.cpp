#include "door/ansi_screen.h"

#include "door/text_colour.h"
#include "platform/ascii.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace dl {

namespace {

constexpr int kTabWidth = 8;

// The PC colour of each ANSI colour index, plain and bright.
constexpr uint8_t kNormalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kBrightColour[8] = {8, 12, 10, 14, 9, 13, 11, 15};
constexpr int kBlinking = 128;

}  // namespace

void ScreenAnsiExecutor::WriteChar(uint8_t c) {
  pc::screen().WriteChar(c);
}

void ScreenAnsiExecutor::Tab() {
  // Blanks up to a column that is a multiple of eight; never more than eight, so a narrow
  // window cannot keep it going for ever.
  pc::TextScreen& screen = pc::screen();
  int blanks = 0;
  do {
    screen.WriteChar(' ');
    ++blanks;
  } while (screen.WhereX() % kTabWidth != 0 && blanks < kTabWidth);
}

void ScreenAnsiExecutor::ClearWindow() {
  pc::screen().ClrScr();
}

void ScreenAnsiExecutor::LineEnd() {
  pc::screen().WriteChar(pc::ascii::kCarriageReturn);
  pc::screen().WriteChar(pc::ascii::kLineFeed);
}

// A move by a count of rows or columns, made only when the target is on the screen; GotoXY
// itself refuses a target outside the window.
void ScreenAnsiExecutor::MoveBy(int dx, int dy) {
  const int x = pc::screen().WhereX() + dx;
  const int y = pc::screen().WhereY() + dy;
  if (x < 1 || x > pc::kScreenColumns || y < 1 || y > pc::kScreenRows) return;
  pc::screen().GotoXY(x, y);
}

void ScreenAnsiExecutor::CursorPosition(int row, int column) {
  pc::screen().GotoXY(column, row);
}

void ScreenAnsiExecutor::EraseToEndOfLine() {
  pc::screen().ClrEol();
}

void ScreenAnsiExecutor::SaveCursor() {
  saved_column_ = static_cast<uint8_t>(pc::screen().WhereX());
  saved_row_ = static_cast<uint8_t>(pc::screen().WhereY());
}

void ScreenAnsiExecutor::RestoreCursor() {
  pc::screen().GotoXY(saved_column_, saved_row_);
}

void ScreenAnsiExecutor::SelectGraphicRendition(const std::vector<int>& parameters) {
  Rendition rendition;
  for (int parameter : parameters) ApplyAttribute(rendition, parameter);
  CloseRendition(rendition);
}

// A deliberate legacy quirk: ED is read as SGR, so 2 clears the window and the other
// numbers set colours.
void ScreenAnsiExecutor::EraseInDisplay(const std::vector<int>& parameters) {
  SelectGraphicRendition(parameters);
}

void ScreenAnsiExecutor::SequenceAbandoned() {
  bold_ = false;
  blink_ = false;
}

void ScreenAnsiExecutor::LocalColour(int colour) {
  TextColour(colour);
}

void ScreenAnsiExecutor::LocalBackground(int colour) {
  TextBackground(colour);
}

void ScreenAnsiExecutor::ApplyAttribute(Rendition& rendition, int p) {
  if (p == 0) {
    bold_ = false;
    blink_ = false;
    rendition.reset_seen = true;
    rendition.any_attribute = true;
  } else if (p == 1) {
    bold_ = true;
  } else if (p == 2) {
    ClearWindow();
    rendition.any_attribute = true;
  } else if (p == 5) {
    blink_ = true;
    rendition.any_attribute = true;
  } else if (p >= 30 && p <= 37) {
    colour_index_ = static_cast<uint16_t>(p - 30);
    const int colour = bold_ ? kBrightColour[p - 30] : kNormalColour[p - 30];
    TextColour(colour + (blink_ ? kBlinking : 0));
    rendition.foreground_given = true;
    rendition.any_attribute = true;
  } else if (p >= 40 && p <= 47) {
    TextBackground(kNormalColour[p - 40]);
    rendition.background_given = true;
    rendition.any_attribute = true;
  }
}

void ScreenAnsiExecutor::CloseRendition(const Rendition& r) {
  if (r.reset_seen) {
    if (!r.foreground_given && !r.background_given) {
      TextColour(7);
      TextBackground(0);
      colour_index_ = 7;
    }
    if (!r.foreground_given && r.background_given) {
      TextColour(7);
      colour_index_ = 7;
    }
    // These read the colour index as the two rules above left it.
    const int now = colour_index_ & 7;
    if (bold_ && !r.foreground_given) TextColour(kBrightColour[now]);
    if (blink_ && !r.foreground_given) TextColour(kNormalColour[now] + kBlinking);
    if (blink_ && bold_ && !r.foreground_given) TextColour(kBrightColour[now] + kBlinking);
    if (r.foreground_given && !r.background_given) TextBackground(0);
  }
  if (!r.any_attribute) TextColour(kBrightColour[colour_index_ & 7]);
  if (bold_ && !r.foreground_given) TextColour(kBrightColour[colour_index_ & 7]);
}

}  // namespace dl
