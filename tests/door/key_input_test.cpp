// Keys from the caller and the local keyboard: the acceptance rule, cursor sequences, extended
// keys.
#include "door/key_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_io_fixture.h"

namespace dl {
namespace {

using KeyInputTest = DoorIoTest;

TEST(AcceptKey, RefusedCodesBecomeFullStops) {
  struct Case {
    uint8_t key;
    uint8_t accepted;
  };
  const Case cases[] = {
      {0, 0},     {1, '.'},   {3, '.'},   {4, 4},     {5, 5},     {6, '.'},   {7, '.'},  {8, 8},
      {9, '.'},   {10, '.'},  {12, '.'},  {13, 13},   {14, 14},   {15, '.'},  {18, '.'}, {19, 19},
      {20, 20},   {21, '.'},  {23, '.'},  {24, 24},   {25, '.'},  {26, '.'},  {27, 27},  {32, 32},
      {126, 126}, {127, 127}, {138, 138}, {139, '.'}, {200, '.'}, {255, '.'},
  };
  for (const Case& c : cases) EXPECT_EQ(AcceptKey(c.key), c.accepted) << int(c.key);
}

// What the caller types, as bytes arriving together, and the keys GetKey makes of them.
TEST_F(KeyInputTest, CallerBytesAndCursorSequences) {
  struct Case {
    std::string typed;
    std::vector<uint8_t> keys;
  };
  const Case cases[] = {
      {"\x1b[A", {kKeyUp}},
      {"\x1b[B\x1b[C\x1b[D", {kKeyDown, kKeyRight, kKeyLeft}},
      {"\x1b[2~x", {'x'}},        // a numbered sequence is dropped whole
      {"\x1b[Zy", {'y'}},         // so is one with an unknown final
      {"\x1b", {kKeyEsc}},        // nothing follows: a plain Escape
      {"\x1bx", {kKeyEsc, 'x'}},  // the x is kept for the next key
      {"\x0e"
       "a",
       {'a'}},  // Ctrl-N never arrives
      {"\t\n\xc8", {'.', '.', '.'}},
      {"Az\r\b", {'A', 'z', 13, 8}},
      {"a\x7f", {'a', 8}},  // DEL, the Backspace key of VT-family terminals
  };
  for (const Case& c : cases) {
    line_.Feed(c.typed);
    std::vector<uint8_t> got;
    for (size_t i = 0; i < c.keys.size(); ++i) got.push_back(GetKey());
    EXPECT_EQ(got, c.keys) << c.typed;
    EXPECT_EQ(line_.pending_input(), 0u) << c.typed;
    EXPECT_EQ(DoorInput().PushedBackKey, 0) << c.typed;
    EXPECT_TRUE(DoorInput().LastKeyRemote);
  }
}

TEST_F(KeyInputTest, EachKeyWaitsTwentyMillisecondsForTheRestOfASequence) {
  line_.Feed("ab");
  const uint64_t start = clock_.MonotonicMs();
  GetKey();
  GetKey();
  EXPECT_GE(clock_.MonotonicMs() - start, 40u);
}

TEST_F(KeyInputTest, LocalKeysAndExtendedKeys) {
  struct Case {
    uint8_t ch;
    uint8_t scan;
    uint8_t key;
  };
  const Case cases[] = {
      {0, 72, kKeyUp},     {0, 80, kKeyDown},     {0, 77, kKeyRight},  {0, 75, kKeyLeft},
      {0, 82, kKeyInsert}, {0, 71, kKeyHome},     {0, 73, kKeyPageUp}, {0, 83, kKeyDelete},
      {0, 79, kKeyEnd},    {0, 81, kKeyPageDown}, {0, 59, ';'},  // F1 is the code of ";"
      {0, 16, '.'},                                              // Alt-Q has no sysop action
      {'q', 16, 'q'},      {9, 15, '.'},          {27, 1, kKeyEsc},
  };
  for (const Case& c : cases) {
    PressLocal(c.ch, c.scan);
    EXPECT_EQ(GetKey(), c.key) << int(c.ch) << "/" << int(c.scan);
    EXPECT_FALSE(DoorInput().LastKeyRemote);
  }
}

TEST_F(KeyInputTest, AKeyFromEachSideAtOnceLosesNeither) {
  line_.Feed("r");
  PressLocal('l');
  EXPECT_EQ(GetKey(), 'l');
  EXPECT_FALSE(DoorInput().LastKeyRemote);
  EXPECT_EQ(GetKey(), 'r');
  EXPECT_TRUE(DoorInput().LastKeyRemote);
}

TEST_F(KeyInputTest, LocalKeysMakeSequencesTooAndABarePrefixIsNoKey) {
  keyboard_.PushText("\x1b[A");
  EXPECT_EQ(GetKey(), kKeyUp);
  EXPECT_TRUE(keyboard_.empty());
  PressLocal(0, 0);
  PressLocal('a');
  EXPECT_EQ(GetKey(), 'a');
}

TEST_F(KeyInputTest, ALocalSessionNeverReadsTheLine) {
  Session().Local = true;
  line_.Feed("r");
  line_.Hangup();
  PressLocal('l');
  EXPECT_EQ(GetKey(), 'l');
  EXPECT_EQ(line_.pending_input(), 1u);
  EXPECT_FALSE(KeyWaiting());
}

TEST_F(KeyInputTest, KeyWaitingSeesEitherSide) {
  EXPECT_FALSE(KeyWaiting());
  line_.Feed("a");
  EXPECT_TRUE(KeyWaiting());
  GetKey();
  PressLocal('b');
  EXPECT_TRUE(KeyWaiting());
}

TEST_F(KeyInputTest, GetKeyRestartsTheLineCount) {
  DoorOutput().LinesSincePause = 17;
  line_.Feed("a");
  GetKey();
  EXPECT_EQ(DoorOutput().LinesSincePause, 1);
}

}  // namespace
}  // namespace dl
