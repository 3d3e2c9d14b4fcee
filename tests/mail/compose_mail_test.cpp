// Composing a reply: the line editor, the colour-code filter on typed lines, the quote on top,
// and the delivery to the recipient's mail file.
#include "mail/compose_mail.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "door/key_input.h"
#include "mail/incoming_mail.h"
#include "tests/mail/mail_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/screen_rows.h"

namespace dl {
namespace {

namespace fs = std::filesystem;

using ComposeMailTest = MailTest;

constexpr const char* kCompose = "MAIL\\TEM1.TMP";

std::vector<std::string> Message(const std::vector<std::string>& body) {
  std::vector<std::string> lines = {"@MESSAGE Captain Vex"};
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("@DONE");
  lines.push_back("@REPLY 1");
  return lines;
}

TEST_F(ComposeMailTest, TypedLinesThroughTheEditorAndTheFilter) {
  std::string eighty;
  for (int i = 0; i < 80; ++i) eighty += static_cast<char>('0' + i % 43);
  struct Case {
    std::string typed;  // every Enter included
    std::vector<std::string> body;
    std::string left;  // keys that the editor did not take
  };
  const Case cases[] = {
      // A line breaks when the cursor reaches column 79: 76 characters.
      {eighty + "\r\r", {"  `9" + eighty.substr(0, 76), "  `9" + eighty.substr(76)}, ""},
      // Colour codes pass, every other code goes with its character, so does a last backtick.
      {"Hello`4world`8!\r\r", {"  `9Hello`4world!"}, ""},
      {"`!a`%b`r1c`ld`\r\r", {"  `9`!a`%b1cd"}, ""},
      // A line that the filter empties is written and ends the message.
      {"`c\rno\r\r", {"  `9"}, "no\r\r"},
      // Backspace at the start does nothing; after three characters it takes the third.
      {"\babc\b\rx\r\r", {"  `9ab", "  `9x"}, ""},
      {"a\b\b\bz\r\r", {"  `9z"}, ""},
      // Codes a terminal obeys never reach the recipient: ESC and what follows it as text, the
      // codes of the cursor keys, DEL, raw control keys. Colour codes stay.
      {"Hi \x1b"
       "c there\x1b[A\x7f\x05\x13`4!\r\r",
       {"  `9Hi c there`4!"},
       ""},
      {"\x1b]2;title\r\r", {"  `9]2;title"}, ""},
  };
  for (const Case& c : cases) {
    Put("MAIL/MAIL2.DAT", "");
    Type(c.typed);
    ComposeMail(kCompose, 2);
    EXPECT_EQ(Lines("MAIL/TEM1.TMP"), Message(c.body)) << c.typed;
    EXPECT_EQ(Lines("MAIL/MAIL2.DAT"), Message(c.body)) << c.typed;
    EXPECT_NE(TakeShown().find("Mail sent to Ann."), std::string::npos) << c.typed;
    std::string left;
    while (!AllTyped()) left += static_cast<char>(GetKey());
    EXPECT_EQ(left, c.left) << c.typed;
  }
}

TEST_F(ComposeMailTest, BackspaceWipesOnTheScreenButNeverThePrompt) {
  Type("\b\babc\b\r\r");
  ComposeMail(kCompose, 2);
  int prompt_rows = 0;
  for (int row = 1; row <= 24; ++row) {
    const std::string text = testing_support::ScreenCells(screen_.memory(), row);
    if (text.rfind(" >", 0) != 0) continue;
    ++prompt_rows;
    if (prompt_rows == 1) {
      EXPECT_EQ(text.substr(0, 6), " >ab  ");
    }
  }
  EXPECT_EQ(prompt_rows, 2);
}

TEST_F(ComposeMailTest, TheQuoteComesFirstOnTheScreenAndInTheMessage) {
  const std::vector<std::string> quote = {" `!>`3one", " `!>`3two", " `!>`3three"};
  Put("MAIL/TEMP1.QWT", MailText(quote));
  Type("mine\r\r");
  ComposeMail(kCompose, 2);
  EXPECT_EQ(Lines("MAIL/MAIL2.DAT"),
            Message({" `!>`3one", " `!>`3two", " `!>`3three", "", "  `9mine"}));
  const std::string shown = TakeShown();
  const size_t title = shown.find("COMPOSING YOUR MASTERPIECE");
  const size_t three = shown.find(" >three\r\n");
  const size_t typed = shown.find(" >mine");
  ASSERT_NE(title, std::string::npos);
  ASSERT_NE(three, std::string::npos);
  ASSERT_NE(typed, std::string::npos);
  EXPECT_LT(title, three);
  EXPECT_LT(three, typed);
  EXPECT_TRUE(Exists("MAIL/TEMP1.QWT"));  // the reading deletes it, not the editor
}

TEST_F(ComposeMailTest, AnEmptyFirstLineAbortsTheMessage) {
  Put("MAIL/TEM1.TMP", "an earlier message\r\n");
  Type("\r");
  ComposeMail(kCompose, 2);
  EXPECT_NE(TakeShown().find("\r\n  Mail aborted.\r\n"), std::string::npos);
  EXPECT_FALSE(Exists("MAIL/TEM1.TMP"));
  EXPECT_FALSE(Exists("MAIL/MAIL2.DAT"));
}

TEST_F(ComposeMailTest, MailThatCannotBeDeliveredIsNotCalledSent) {
  // Mailboxes go up to 200.
  Type("hi\r\r");
  ComposeMail(kCompose, 201);
  std::string shown = TakeShown();
  EXPECT_NE(shown.find("Mail could not be delivered."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Mail sent"), std::string::npos);

  Put("MAIL/MAIL2.DAT", "");
  fs::permissions(dir_.PathOf("MAIL/MAIL2.DAT"),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Type("hi\r\r");
  ComposeMail(kCompose, 2);
  shown = TakeShown();
  EXPECT_NE(shown.find("Mail could not be delivered."), std::string::npos) << shown;
  EXPECT_EQ(dir_.ReadFile("MAIL/MAIL2.DAT"), "");
}

TEST_F(ComposeMailTest, AMessageTheDiskCannotHoldWholeIsNotSentAndLeavesNoPartOfItself) {
  // Ann's mail file has room for a few bytes more: the message begins to fit, then does not.
  const std::string earlier(2000, 'o');
  Put("MAIL/MAIL2.DAT", earlier);
  testing_support::FileSizeLimit full_disk(earlier.size() + 20);
  Type("Sailing at dawn with a cargo of spice for the outer rim\r\r");
  ComposeMail(kCompose, 2);
  const std::string shown = TakeShown();
  EXPECT_NE(shown.find("Mail could not be delivered."), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Mail sent"), std::string::npos);
  EXPECT_EQ(dir_.ReadFile("MAIL/MAIL2.DAT"), earlier);
}

TEST_F(ComposeMailTest, DeliverMailAppendsTheFileToTheMailbox) {
  const std::string message = MailText(Message({"  `9hi"}));
  struct Case {
    int16_t n;
    bool file_there;
    const char* mailbox;  // the DOS name of MAIL\MAIL<n>.DAT, or null when none may appear
    bool delivered;
  };
  const Case cases[] = {
      {0, true, "MAIL/MAIL0.DAT", true},    {200, true, "MAIL/MAIL200.DAT", true},
      {-1, true, "MAIL/MAIL-1.DAT", false}, {201, true, "MAIL/MAIL201.DAT", false},
      {2, false, "MAIL/MAIL2.DAT", false},
  };
  for (const Case& c : cases) {
    if (c.file_there) Put("MAIL/TEM1.TMP", message);
    if (!c.file_there) fs::remove(dir_.PathOf("MAIL/TEM1.TMP"));
    EXPECT_EQ(DeliverMail(c.n, kCompose), c.delivered) << c.n;
    EXPECT_EQ(dir_.ReadFile(c.mailbox),
              c.delivered ? std::optional<std::string>(message) : std::nullopt)
        << c.n;
  }
  // Appended after what is there, behind an end-of-text mark too.
  Put("MAIL/MAIL2.DAT", "@KEY\r\n\x1a");
  Put("MAIL/TEM1.TMP", message);
  EXPECT_TRUE(DeliverMail(2, kCompose));
  EXPECT_EQ(dir_.ReadFile("MAIL/MAIL2.DAT"), "@KEY\r\n" + message);
}

TEST_F(ComposeMailTest, ADeliveryStartsOnALineOfItsOwn) {
  // What a node that died while appending leaves at the end of the mail file, and what the
  // next delivery puts before its message.
  struct Case {
    const char* note;
    std::string there;
    std::string text;  // the text that is kept of it
    const char* line_end;
  };
  const std::string torn = "@MESSAGE Bob\r\n  `9half a li";
  const Case cases[] = {
      {"a whole last line", "  `9older\r\n", "  `9older\r\n", ""},
      {"torn in a line", torn, torn, "\r\n"},
      {"torn between CR and LF", torn + "\r", torn + "\r", "\n"},
      {"torn before an end mark", torn + "\x1a@DONE", torn, "\r\n"},
  };
  const std::string message = MailText(Message({"  `9mine"}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    Put("MAIL/MAIL1.DAT", c.there);
    Put("MAIL/TEM1.TMP", message);
    EXPECT_TRUE(DeliverMail(1, kCompose));
    EXPECT_EQ(dir_.ReadFile("MAIL/MAIL1.DAT"), c.text + c.line_end + message);
    // The next message is read as a message, not as the end of the torn line.
    TakeShown();
    Type("n");
    EXPECT_TRUE(CheckIncomingMail());
    const std::string shown = TakeShown();
    EXPECT_NE(shown.find("\r\n  \"Incoming transmission from Captain Vex,\""), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("\r\n  mine\r\n"), std::string::npos) << shown;
    EXPECT_TRUE(AllTyped());
  }
}

TEST_F(ComposeMailTest, DeliverMailMakesAMissingMailDirectoryOrFails) {
  const std::string message = MailText(Message({"  `9hi"}));
  fs::remove_all(dir_.PathOf("MAIL"));
  Put("TEM1.TMP", message);
  EXPECT_TRUE(DeliverMail(2, "TEM1.TMP"));
  EXPECT_EQ(dir_.ReadFile("MAIL/MAIL2.DAT"), message);

  fs::remove_all(dir_.PathOf("MAIL"));
  Put("MAIL", "a file where the directory belongs");
  EXPECT_FALSE(DeliverMail(2, "TEM1.TMP"));
  Type("hi\r\r");
  ComposeMail("TEM1.TMP", 2);
  EXPECT_NE(TakeShown().find("Mail could not be delivered."), std::string::npos);
}

}  // namespace
}  // namespace dl
