// The executor of the local ANSI parser on the local screen: it carries out the parser's
// requests in the current window and holds the colour state that lasts from sequence to
// sequence (bold, blink, the last ANSI colour) and the saved cursor.
#pragma once

#include <cstdint>
#include <vector>

#include "door/ansi_parser.h"

namespace dl {

class ScreenAnsiExecutor final : public AnsiExecutor {
 public:
  void WriteChar(uint8_t c) override;
  void Tab() override;
  void ClearWindow() override;
  void LineEnd() override;

  void CursorUp(int n) override { MoveBy(0, -n); }
  void CursorDown(int n) override { MoveBy(0, n); }
  void CursorForward(int n) override { MoveBy(n, 0); }
  void CursorBack(int n) override { MoveBy(-n, 0); }
  void CursorPosition(int row, int column) override;
  void EraseToEndOfLine() override;
  void SaveCursor() override;
  void RestoreCursor() override;
  void SelectGraphicRendition(const std::vector<int>& parameters) override;
  void EraseInDisplay(const std::vector<int>& parameters) override;
  void SequenceAbandoned() override;

  void LocalColour(int colour) override;
  void LocalBackground(int colour) override;

  // The colour state, for tests and traces.
  bool bold() const { return bold_; }
  uint16_t colour_index() const { return colour_index_; }

 private:
  // What one SGR sequence gave, for the rules applied at its end.
  struct Rendition {
    bool reset_seen = false;     // 0
    bool any_attribute = false;  // 0, 2, 5, 30-37 or 40-47
    bool foreground_given = false;
    bool background_given = false;
  };

  void MoveBy(int dx, int dy);
  void ApplyAttribute(Rendition& rendition, int parameter);
  void CloseRendition(const Rendition& rendition);

  bool bold_ = false;
  bool blink_ = false;
  uint16_t colour_index_ = 0;  // ANSI index of the last foreground, 0-7
  uint8_t saved_column_ = 0;
  uint8_t saved_row_ = 0;
};

}  // namespace dl
