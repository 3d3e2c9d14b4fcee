// The local ANSI parser: a byte-fed state machine that collects an escape sequence, reads its
// parameters once, and asks an executor to carry it out. With local colour codes on it also
// reads the backtick codes of the colour-code language. It draws nothing itself.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "util/counted_string.h"

namespace dl {

// What the parser asks for, named by what it does with the sequence name beside it.
class AnsiExecutor {
 public:
  virtual ~AnsiExecutor() = default;

  virtual void WriteChar(uint8_t c) = 0;
  virtual void Tab() = 0;          // HT: blanks up to the next tab stop
  virtual void ClearWindow() = 0;  // FF, and the `c code
  virtual void LineEnd() = 0;      // CR LF: the `\ code, and `c after its clear

  virtual void CursorUp(int n) = 0;                                             // CUU
  virtual void CursorDown(int n) = 0;                                           // CUD
  virtual void CursorForward(int n) = 0;                                        // CUF
  virtual void CursorBack(int n) = 0;                                           // CUB
  virtual void CursorPosition(int row, int column) = 0;                         // CUP, HVP
  virtual void EraseToEndOfLine() = 0;                                          // EL
  virtual void SaveCursor() = 0;                                                // SCP
  virtual void RestoreCursor() = 0;                                             // RCP
  virtual void SelectGraphicRendition(const std::vector<int>& parameters) = 0;  // SGR
  virtual void EraseInDisplay(const std::vector<int>& parameters) = 0;          // ED
  // An ESC that began no sequence, or a clear code: the rendition modes of earlier sequences end.
  virtual void SequenceAbandoned() = 0;

  // The colour codes: a text colour (above 15 blinking) and a background of three bits.
  virtual void LocalColour(int colour) = 0;
  virtual void LocalBackground(int colour) = 0;
};

class AnsiParser {
 public:
  // A sequence left unfinished at the end of the text goes on with the next call.
  void Feed(std::string_view text, bool local_colour_codes, AnsiExecutor& executor);
  // Forgets a sequence begun; the executor is not told.
  void Reset();

 private:
  void ColourCode(std::string_view text, size_t& i, AnsiExecutor& executor);
  void SequenceChar(char c, AnsiExecutor& executor);
  void Abandon(AnsiExecutor& executor);

  bool in_sequence_ = false;
  bool just_after_esc_ = false;
  Text collected_;  // what came after the ESC, "[" first
};

}  // namespace dl
