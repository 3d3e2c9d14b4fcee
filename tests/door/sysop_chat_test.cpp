// The sysop's forced chat: both sides on one screen in their colours, the word wrap before the
// right edge, and the way out through Esc and the MORE prompt.
#include "door/sysop_chat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/keyboard.h"
#include "sysop_fixture.h"

namespace dl {
namespace {

using SysopChatTest = SysopTest;

constexpr uint8_t kAltC = 46;

uint8_t AttrIn(const std::vector<uint8_t>& memory, int col, int row) {
  return memory[pc::CellOffset(col, row) + 1];
}

TEST_F(SysopChatTest, BothSidesTalkInTheirColoursUntilEsc) {
  WriteLocal("before");
  script_.Alt(kAltC);
  script_.Local('a');
  script_.Remote("b");
  script_.Local('c');
  script_.Remote("d");
  script_.Local(pc::ascii::kEscape, pc::scan::kEsc);
  script_.Pause(100);
  script_.Local(' ');  // the MORE prompt
  script_.Remote("k");
  EXPECT_EQ(WaitRawKey(), 'k');
  EXPECT_TRUE(script_.done());

  const std::vector<std::string>& chat = script_.pictures.back();
  EXPECT_EQ(chat[1], "  You Are In The Presence Of A Higher Being.  (Esc to exit chat)");
  EXPECT_EQ(chat[3], "  abcd");
  EXPECT_EQ(chat[4], "  The Light Leaves You As Quickly As It Came.");
  const std::vector<uint8_t>& memory = script_.memories.back();
  // Until the source first changes both sides are light green; then the caller's keys are light
  // green and the sysop's green.
  EXPECT_EQ(AttrIn(memory, 3, 4) & 0x0F, 10);
  EXPECT_EQ(AttrIn(memory, 4, 4) & 0x0F, 10);
  EXPECT_EQ(AttrIn(memory, 5, 4) & 0x0F, 2);
  EXPECT_EQ(AttrIn(memory, 6, 4) & 0x0F, 10);
  EXPECT_EQ(AttrIn(memory, 3, 2) & 0x0F, 15);

  const std::string sent = TakeSent();
  EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos) << "the caller's screen is not cleared";
  EXPECT_NE(sent.find("Higher Being"), std::string::npos);
  EXPECT_NE(sent.find("Quickly As It Came."), std::string::npos);
  for (char c : std::string("abcd")) EXPECT_NE(sent.find(c), std::string::npos) << c;
  EXPECT_EQ(LocalRow(1), "before") << "the local screen is put back";
  EXPECT_TRUE(StatusLine().RefreshStatusOnKey);
}

TEST_F(SysopChatTest, WordsWrapBeforeTheRightEdge) {
  struct Case {
    std::string typed;
    std::vector<std::string> rows;  // from the first chat row on
  };
  const std::string a60(60, 'a');
  const Case cases[] = {
      // The unfinished word moves to the next line.
      {a60 + " " + std::string(20, 'b'), {"  " + a60, std::string(20, 'b')}},
      // A word without a blank before it is broken where it stands.
      {std::string(80, 'c'), {"  " + std::string(73, 'c'), std::string(7, 'c')}},
      // A word that moved and grows past the edge again breaks where it stands.
      {a60 + " " + std::string(90, 'b'), {"  " + a60, std::string(75, 'b'), std::string(15, 'b')}},
      // Enter starts a new line with the local indent; backspace takes a character back.
      {"hi\rthere", {"  hi", "  there"}},
      {"abx\bc d", {"  abc d"}},
  };
  for (const Case& c : cases) {
    script_.LocalText(c.typed);
    script_.Local(pc::ascii::kEscape, pc::scan::kEsc);
    script_.Pause(100);
    script_.Local(' ');
    SysopChat();
    ASSERT_TRUE(script_.done()) << c.typed;
    const std::vector<std::string>& chat = script_.pictures.back();
    const std::vector<std::string> rows(chat.begin() + 3, chat.begin() + 3 + c.rows.size());
    EXPECT_EQ(rows, c.rows) << c.typed;
    EXPECT_EQ(chat[3 + c.rows.size()], "  The Light Leaves You As Quickly As It Came.") << c.typed;
  }
}

TEST_F(SysopChatTest, TheCallerSeesTheWordMoveToTheNextLine) {
  script_.Alt(kAltC);
  script_.Remote(std::string(60, 'a') + " " + std::string(13, 'b'));
  script_.Local(pc::ascii::kEscape, pc::scan::kEsc);
  script_.Local(' ');
  script_.Remote("k");
  EXPECT_EQ(WaitRawKey(), 'k');
  const std::string sent = TakeSent();
  std::string erase;
  for (int i = 0; i < 12; ++i) erase += "\b \b";
  EXPECT_NE(sent.find(std::string(12, 'b') + erase + "\r\n" + std::string(13, 'b')),
            std::string::npos)
      << sent;
}

}  // namespace
}  // namespace dl
