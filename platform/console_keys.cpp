#include "platform/console_keys.h"

#include "platform/ascii.h"
#include "platform/console_cp437.h"

namespace pc {

namespace {

constexpr uint8_t kScanTab = 0x0F;
constexpr size_t kMaxSequence = 16;  // longer is noise: dropped

// Scan codes of a to z on a US keyboard.
constexpr uint8_t kLetterScan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Scan codes of the printable ASCII characters that are not letters, 20h to 7Eh.
uint8_t PunctuationScan(uint8_t ch) {
  switch (ch) {
    case ' ':
      return 0x39;
    case '1':
    case '!':
      return 0x02;
    case '2':
    case '@':
      return 0x03;
    case '3':
    case '#':
      return 0x04;
    case '4':
    case '$':
      return 0x05;
    case '5':
    case '%':
      return 0x06;
    case '6':
    case '^':
      return 0x07;
    case '7':
    case '&':
      return 0x08;
    case '8':
    case '*':
      return 0x09;
    case '9':
    case '(':
      return 0x0A;
    case '0':
    case ')':
      return 0x0B;
    case '-':
    case '_':
      return 0x0C;
    case '=':
    case '+':
      return 0x0D;
    case '[':
    case '{':
      return 0x1A;
    case ']':
    case '}':
      return 0x1B;
    case ';':
    case ':':
      return 0x27;
    case '\'':
    case '"':
      return 0x28;
    case '`':
    case '~':
      return 0x29;
    case '\\':
    case '|':
      return 0x2B;
    case ',':
    case '<':
      return 0x33;
    case '.':
    case '>':
      return 0x34;
    case '/':
    case '?':
      return 0x35;
    default:
      return 0;
  }
}

// The two kinds of sequence that end in a final byte naming a key.
constexpr uint8_t kSs3 = 0x01;  // ESC O and the byte (application cursor keys, keypad)
constexpr uint8_t kCsi = 0x02;  // ESC [, parameters and the byte

constexpr uint8_t FunctionKey(int n) {
  return static_cast<uint8_t>(scan::kF1 + (n - 1));
}

struct FinalByte {
  uint8_t byte;
  uint8_t kinds;  // the sequences it names the key in
  KeyEvent key;
};

// The keys named by a final byte alone; '~' takes its key from a number (kNumberedKeys).
constexpr FinalByte kFinalBytes[] = {
    {'A', kSs3 | kCsi, {0, scan::kUp}},
    {'B', kSs3 | kCsi, {0, scan::kDown}},
    {'C', kSs3 | kCsi, {0, scan::kRight}},
    {'D', kSs3 | kCsi, {0, scan::kLeft}},
    {'H', kSs3 | kCsi, {0, scan::kHome}},
    {'F', kSs3 | kCsi, {0, scan::kEnd}},
    {'P', kSs3 | kCsi, {0, FunctionKey(1)}},
    {'Q', kSs3 | kCsi, {0, FunctionKey(2)}},
    {'R', kSs3 | kCsi, {0, FunctionKey(3)}},
    {'S', kSs3 | kCsi, {0, FunctionKey(4)}},
    {'M', kSs3, {ascii::kCarriageReturn, scan::kEnter}},  // keypad Enter
    {'Z', kCsi, {0, kScanTab}},                           // Shift+Tab
};

// ESC [ n ~: the VT220 editing and function keys; Home and End come in two numberings.
struct NumberedKey {
  int number;
  uint8_t scan;
};
constexpr NumberedKey kNumberedKeys[] = {
    {1, scan::kHome},     {7, scan::kHome},      {2, scan::kInsert},   {3, scan::kDelete},
    {4, scan::kEnd},      {8, scan::kEnd},       {5, scan::kPgUp},     {6, scan::kPgDn},
    {11, FunctionKey(1)}, {12, FunctionKey(2)},  {13, FunctionKey(3)}, {14, FunctionKey(4)},
    {15, FunctionKey(5)}, {17, FunctionKey(6)},  {18, FunctionKey(7)}, {19, FunctionKey(8)},
    {20, FunctionKey(9)}, {21, FunctionKey(10)},
};

const KeyEvent* KeyOfFinalByte(uint8_t byte, uint8_t kind) {
  for (const FinalByte& entry : kFinalBytes) {
    if (entry.byte == byte && (entry.kinds & kind) != 0) return &entry.key;
  }
  return nullptr;
}

bool IsLetter(uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
}
uint8_t LetterScan(uint8_t b) {
  return kLetterScan[(b | 0x20) - 'a'];
}

}  // namespace

uint8_t ScanCodeOf(uint8_t ch) {
  // Backspace, Tab and Enter have keys of their own, not those of Ctrl+H, Ctrl+I and Ctrl+M.
  switch (ch) {
    case ascii::kEscape:
      return scan::kEsc;
    case ascii::kBackspace:
      return scan::kBackspace;
    case ascii::kTab:
      return kScanTab;
    case ascii::kCarriageReturn:
    case ascii::kLineFeed:
      return scan::kEnter;
    default:
      break;
  }
  if (IsLetter(ch)) return LetterScan(ch);
  if (ch >= 1 && ch <= 26) return kLetterScan[ch - 1];  // Ctrl+letter
  return PunctuationScan(ch);
}

KeyEvent KeyParser::NextKey() {
  KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyParser::Tick(uint64_t now_ms) {
  if (state_ != State::kGround && now_ms - since_ms_ >= kEscTimeoutMs) {
    Flush();
  }
}

// A sequence that stopped short: ESC alone is the Esc key, ESC O is Alt+O, ESC [ is Esc and [.
void KeyParser::Flush() {
  switch (state_) {
    case State::kEsc:
      Emit(ascii::kEscape, scan::kEsc);
      break;
    case State::kSs3:
      EmitExtended(LetterScan('o'));
      break;
    case State::kCsi:
      if (params_.empty()) {
        Emit(ascii::kEscape, scan::kEsc);
        Emit('[', ScanCodeOf('['));
      }
      break;
    default:
      break;
  }
  state_ = State::kGround;
  params_.clear();
}

void KeyParser::Feed(uint8_t byte, uint64_t now_ms) {
  Tick(now_ms);
  // An ESC inside a sequence ends it as if it had timed out and starts a new one.
  if (byte == ascii::kEscape &&
      (state_ == State::kCsi || state_ == State::kCsiBracket || state_ == State::kSs3)) {
    Flush();
  }
  const State before = state_;
  switch (state_) {
    case State::kGround:
      Ground(byte);
      break;
    case State::kEsc:
      if (byte == '[') {
        state_ = State::kCsi;
      } else if (byte == 'O') {
        state_ = State::kSs3;
      } else if (IsLetter(byte)) {
        EmitExtended(LetterScan(byte));  // Alt+letter
        state_ = State::kGround;
      } else {
        Emit(ascii::kEscape, scan::kEsc);
        state_ = State::kGround;
        Ground(byte);
      }
      break;
    case State::kSs3:
      state_ = State::kGround;
      // A final byte without a key of its own is a key the PC does not have.
      if (const KeyEvent* key = KeyOfFinalByte(byte, kSs3)) Emit(key->ch, key->scan);
      break;
    case State::kCsi:
      if (params_.empty() && byte == '[') {
        state_ = State::kCsiBracket;
      } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishCsi(byte);
        state_ = State::kGround;
        params_.clear();
      } else if (params_.size() < kMaxSequence) {
        params_ += static_cast<char>(byte);
      } else {
        state_ = State::kGround;
        params_.clear();
      }
      break;
    case State::kCsiBracket:
      // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
      if (byte >= 'A' && byte <= 'E') EmitExtended(static_cast<uint8_t>(scan::kF1 + (byte - 'A')));
      state_ = State::kGround;
      break;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::kGround;  // broken character: dropped, the byte starts afresh
        Ground(byte);
        break;
      }
      code_point_ = (code_point_ << 6) | (byte & 0x3F);
      if (--continuation_bytes_ == 0) {
        state_ = State::kGround;
        // An overlong form (a character in more bytes than it needs), a surrogate or a value
        // past Unicode is no character: dropped.
        if (code_point_ < smallest_code_point_ || code_point_ > 0x10FFFF ||
            (code_point_ >= 0xD800 && code_point_ <= 0xDFFF)) {
          break;
        }
        const int cp437 = UnicodeToCp437(code_point_);
        if (cp437 >= 0) Emit(static_cast<uint8_t>(cp437), 0);
      }
      break;
  }
  // The time-out runs from the last step of a sequence (and from every ESC).
  if (state_ != before || byte == ascii::kEscape) since_ms_ = now_ms;
}

void KeyParser::Ground(uint8_t byte) {
  if (byte == ascii::kEscape) {
    state_ = State::kEsc;
    return;
  }
  if (byte == ascii::kDelete || byte == ascii::kBackspace) {
    Emit(ascii::kBackspace, scan::kBackspace);
  } else if (byte < 0x80) {
    Emit(byte, ScanCodeOf(byte));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    continuation_bytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    code_point_ = byte & (0x3F >> continuation_bytes_);
    smallest_code_point_ = continuation_bytes_ == 1   ? 0x80
                           : continuation_bytes_ == 2 ? 0x800
                                                      : 0x10000;
    state_ = State::kUtf8;
  }
  // Other bytes above 7Fh are not characters of a UTF-8 terminal: dropped.
}

void KeyParser::FinishCsi(uint8_t final_byte) {
  if (final_byte != '~') {
    if (const KeyEvent* key = KeyOfFinalByte(final_byte, kCsi)) Emit(key->ch, key->scan);
    return;
  }
  // Only the first parameter names the key; modifiers after ';' are not PC keys.
  int first = 0;
  for (char c : params_) {
    if (c < '0' || c > '9') break;
    if (first > 9999) break;  // no key has a longer number; a run of digits must not overflow
    first = first * 10 + (c - '0');
  }
  for (const NumberedKey& key : kNumberedKeys) {
    if (key.number == first) EmitExtended(key.scan);
  }
}

}  // namespace pc
