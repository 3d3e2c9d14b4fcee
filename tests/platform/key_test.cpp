/*
 * These tests check how KeyParser turns terminal bytes into BIOS key events, each a character and
 * a scan code. Bytes go in through Feed with a time, Tick resolves an escape that has waited long
 * enough, and HasKey with NextKey drain the finished keys. Parse runs that whole order for one
 * byte string, and Show prints the result as "CH:SC " pairs, so each table row is a single string
 * comparison. Arrows, function keys and Alt keys give character 00 with a scan code; UTF-8 input
 * gives its code page 437 byte with scan 00, or is dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console_keys.h"

namespace pc {
namespace {

// The default tick at 1000 ms is late enough that a trailing lone ESC comes out as an Esc key, as
// the "lone esc after time-out" row expects.
std::vector<KeyEvent> Parse(const std::string& bytes, uint64_t then_ms = 1000) {
  KeyParser parser;
  // Every byte is fed at time 0, so no sequence is cut apart by the escape time-out while it is
  // being fed.
  for (char c : bytes) parser.Feed(static_cast<uint8_t>(c), 0);
  parser.Tick(then_ms);
  std::vector<KeyEvent> keys;
  while (parser.HasKey()) keys.push_back(parser.NextKey());
  return keys;
}

std::string Show(const std::vector<KeyEvent>& keys) {
  std::string out;
  char buf[16];
  for (const KeyEvent& k : keys) {
    // Each key prints as two hex pairs and a space, so 'a' gives "61:1E ".
    std::snprintf(buf, sizeof buf, "%02X:%02X ", k.ch, k.scan);
    out += buf;
  }
  return out;
}

TEST(KeyParser, TerminalBytesBecomeBiosKeys) {
  const struct {
    const char* note;
    std::string bytes;
    std::string keys;  // ch:scan of each key
  } cases[] = {
      {"letter", "a", "61:1E "},
      {"capital", "Q", "51:10 "},
      {"digit and shifted digit", "1!", "31:02 21:02 "},
      {"space", " ", "20:39 "},
      {"enter", "\r", "0D:1C "},
      {"backspace as DEL", "\x7f", "08:0E "},
      {"backspace as BS", "\b", "08:0E "},
      {"tab", "\t", "09:0F "},
      {"ctrl+c", "\x03", "03:2E "},
      {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "00:48 00:50 00:4D 00:4B "},
      {"application arrows", "\x1bOA\x1bOD", "00:48 00:4B "},
      {"xterm home end", "\x1b[H\x1b[F", "00:47 00:4F "},
      {"vt220 home end", "\x1b[1~\x1b[4~", "00:47 00:4F "},
      {"rxvt home end", "\x1b[7~\x1b[8~", "00:47 00:4F "},
      {"insert delete", "\x1b[2~\x1b[3~", "00:52 00:53 "},
      {"page up down", "\x1b[5~\x1b[6~", "00:49 00:51 "},
      {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "00:3B 00:3C 00:3D 00:3E "},
      {"vt220 F1 F5", "\x1b[11~\x1b[15~", "00:3B 00:3F "},
      {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "00:40 00:41 00:42 00:43 00:44 "},
      {"linux console F1 F5", "\x1b[[A\x1b[[E", "00:3B 00:3F "},
      {"modified arrow", "\x1b[1;5A", "00:48 "},
      {"alt+letter",
       "\x1bx\x1b"
       "C",
       "00:2D 00:2E "},
      {"unknown sequences dropped",
       "\x1b[99~\x1b[1;2X"
       "a",
       "61:1E "},
      {"lone esc after time-out", "\x1b", "1B:01 "},
      {"esc esc", "\x1b\x1b", "1B:01 1B:01 "},
      {"esc then digit",
       "\x1b"
       "5",
       "1B:01 35:06 "},
      {"esc O alone is alt+O", "\x1bO", "00:18 "},
      {"esc [ alone", "\x1b[", "1B:01 5B:1A "},
      {"utf-8 to code page 437", "\xc3\xa9\xe2\x96\x88", "82:00 DB:00 "},
      {"utf-8 without a cp437 glyph",
       "\xe2\x82\xac"
       "b",
       "62:30 "},
      {"broken utf-8", "\xc3z", "7A:2C "},
      // Overlong forms of 'A' and of NUL, a surrogate and a value past Unicode are no
      // characters; the byte after each is read afresh.
      {"overlong utf-8 dropped",
       "\xe0\x81\x81\xf0\x80\x81\x81\xe0\x80\x80"
       "b",
       "62:30 "},
      {"surrogate and past unicode dropped",
       "\xed\xa0\x80\xf4\x90\x80\x80"
       "b",
       "62:30 "},
  };
  // The note names the failing row, since all rows share one loop.
  for (const auto& c : cases) EXPECT_EQ(Show(Parse(c.bytes)), c.keys) << c.note;
}

// The boundary is exact: an ESC fed at 100 still waits at 100 + kEscTimeoutMs - 1 and becomes a
// key at 100 + kEscTimeoutMs.
TEST(KeyParser, EscWaitsForTheRestThenTimesOut) {
  KeyParser parser;
  parser.Feed(0x1b, 100);
  parser.Tick(100 + kEscTimeoutMs - 1);
  EXPECT_FALSE(parser.HasKey());
  EXPECT_TRUE(parser.Waiting());
  parser.Tick(100 + kEscTimeoutMs);
  ASSERT_TRUE(parser.HasKey());
  EXPECT_EQ(parser.NextKey().scan, scan::kEsc);
  EXPECT_FALSE(parser.Waiting());
}

// 'x' comes 500 ms after the ESC, so the result is ESC (1B) and then a plain 'x' with scan 2D, not
// the alt form 00:2D.
TEST(KeyParser, LetterLongAfterEscIsNotAnAltKey) {
  KeyParser parser;
  parser.Feed(0x1b, 0);
  parser.Feed('x', 500);
  ASSERT_TRUE(parser.HasKey());
  EXPECT_EQ(parser.NextKey().ch, 0x1B);
  ASSERT_TRUE(parser.HasKey());
  const KeyEvent x = parser.NextKey();
  EXPECT_EQ(x.ch, 'x');
  EXPECT_EQ(x.scan, 0x2D);
}

// Forty digits run past the sequence limit; the last key is still the up arrow from the trailing
// ESC [ A, which shows that parsing went on normally.
TEST(KeyParser, OverlongSequenceIsDroppedAndParsingGoesOn) {
  std::string noise = "\x1b[";
  noise += std::string(40, '1');
  noise += "A";
  // The sequence is abandoned after its limit; the rest of its bytes are plain keys again.
  const std::vector<KeyEvent> keys = Parse(noise + "\x1b[A");
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.back().scan, scan::kUp);
  EXPECT_EQ(keys.back().ch, 0);
}

}  // namespace
}  // namespace pc
