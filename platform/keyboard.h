// The BIOS keyboard (INT 16h): key events of a character and an IBM scan code (set 1).
// Extended keys have character 0 (or E0h) and the scan code tells them apart.
#pragma once

#include <cstdint>

namespace pc {

struct KeyEvent {
  uint8_t ch = 0;    // AL: ASCII, 0 for an extended key
  uint8_t scan = 0;  // AH: scan code
};

// Scan codes of the extended keys the programs use.
namespace scan {
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kF1 = 0x3B;  // F1..F10 are 3Bh..44h
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kHome = 0x47;
constexpr uint8_t kUp = 0x48;
constexpr uint8_t kPgUp = 0x49;
constexpr uint8_t kLeft = 0x4B;
constexpr uint8_t kRight = 0x4D;
constexpr uint8_t kEnd = 0x4F;
constexpr uint8_t kDown = 0x50;
constexpr uint8_t kPgDn = 0x51;
constexpr uint8_t kInsert = 0x52;
constexpr uint8_t kDelete = 0x53;
// Alt+letter gives character 0 and the letter key's scan code: Q 10h .. P 19h, A 1Eh .. L 26h,
// Z 2Ch .. M 32h.
}  // namespace scan

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // INT 16h 01h: is a key waiting? Counts as a poll for the idle logic.
  virtual bool KeyWaiting() = 0;
  // INT 16h 00h: the next key, waiting (through the idle call) until there is one.
  virtual KeyEvent ReadKey() = 0;
  // Nobody is left to type (the console has gone): ReadKey then answers at once with no key
  // (character and scan code 0) rather than waiting for ever.
  virtual bool Gone() const { return false; }
};

// For tests: keys pushed by the test, read in order.
class FakeKeyboard final : public Keyboard {
 public:
  void Push(KeyEvent key);
  void PushText(const char* text);  // plain characters with their scan codes left 0
  bool KeyWaiting() override;
  KeyEvent ReadKey() override;
  bool empty() const { return head_ == tail_; }

 private:
  KeyEvent queue_[1024];
  unsigned head_ = 0;
  unsigned tail_ = 0;
};

}  // namespace pc
