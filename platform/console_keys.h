// The terminal's input bytes as BIOS key events: a byte-fed parser of the sequences that xterm,
// the Linux console and VT220s send for the PC's extended keys, with the lone-ESC time-out.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/keyboard.h"

namespace pc {

// How long an ESC waits for the rest of a sequence, or for the letter of an Alt key.
constexpr uint64_t kEscTimeoutMs = 25;

// The scan code of a plain character on a US keyboard (0 when it has none).
uint8_t ScanCodeOf(uint8_t ch);

class KeyParser {
 public:
  // One byte from the terminal, read at now_ms. A byte long after an ESC first finishes the ESC.
  void Feed(uint8_t byte, uint64_t now_ms);
  // Finishes a sequence that has waited too long (a lone ESC becomes the Esc key).
  void Tick(uint64_t now_ms);
  bool HasKey() const { return !keys_.empty(); }
  size_t keys_waiting() const { return keys_.size(); }
  KeyEvent NextKey();
  // True while an ESC or an unfinished sequence waits for more bytes.
  bool Waiting() const { return state_ != State::kGround; }
  // When Tick will finish what waits (meaningful while Waiting).
  uint64_t TimesOutAt() const { return since_ms_ + kEscTimeoutMs; }

 private:
  enum class State { kGround, kEsc, kCsi, kCsiBracket, kSs3, kUtf8 };
  void Ground(uint8_t byte);
  void FinishCsi(uint8_t final_byte);
  void Emit(uint8_t ch, uint8_t scan) { keys_.push_back(KeyEvent{ch, scan}); }
  void EmitExtended(uint8_t scan) { Emit(0, scan); }
  void Flush();

  State state_ = State::kGround;
  uint64_t since_ms_ = 0;
  std::string params_;
  char32_t code_point_ = 0;
  int continuation_bytes_ = 0;
  char32_t smallest_code_point_ = 0;  // below it, the character's form is overlong
  std::deque<KeyEvent> keys_;
};

}  // namespace pc
