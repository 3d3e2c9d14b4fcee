// The chat runs inside the key wait, so the watchdog keeps watching while the two talk.
#include "door/sysop_chat.h"

#include <cstdint>
#include <string>

#include "door/ansi_colour.h"
#include "door/key_input.h"
#include "door/local_screen.h"
#include "door/output.h"
#include "door/status_line.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace dl {

namespace {

constexpr uint8_t kBanner = 15;
constexpr uint8_t kCallerColour = 10;  // light green
constexpr uint8_t kSysopColour = 2;    // green
constexpr uint8_t kPlainColour = 7;
constexpr int kWrapAfterColumn = 75;
constexpr size_t kWordCapacity = 255;

struct ChatLine {
  bool last_remote = false;  // the sysop's side speaks first
  int wrap_column = 0;       // just after the last blank of the line; 0: none yet
  std::string word;          // the word being typed, moved to the next line when it must wrap
};

int LocalColumn() {
  return pc::screen().WhereX();
}

// The line ran past the wrap column: break it at its last blank, or where it stands without one.
void Wrap(ChatLine& chat) {
  if (chat.wrap_column == 0) {
    WriteRawLn("");
    return;
  }
  while (LocalColumn() > chat.wrap_column) WriteRaw("\b \b");
  WriteRawLn("");
  WriteRaw(chat.word);
  // The new line holds no blank yet.
  chat.wrap_column = 0;
}

void TakeKey(ChatLine& chat, uint8_t key) {
  switch (key) {
    case kKeyBackspace:
      WriteRaw(" \b");
      if (!chat.word.empty()) chat.word.pop_back();
      break;
    case kKeyEnter:
      WriteRaw("\n");
      chat.wrap_column = 0;
      chat.word.clear();
      WriteLocal("  ");
      break;
    case ' ':
      chat.wrap_column = LocalColumn();
      chat.word.clear();
      break;
    default:
      if (chat.word.size() < kWordCapacity) chat.word += static_cast<char>(key);
      break;
  }
  if (LocalColumn() > kWrapAfterColumn) Wrap(chat);
}

}  // namespace

void SysopChat() {
  SaveScreen();
  pc::screen().ClrScr();
  WriteRawLn("");
  SetColour(kBanner);
  WriteRawLn("  You Are In The Presence Of A Higher Being.  (Esc to exit chat)");
  WriteRawLn("");
  SetColour(kCallerColour);
  WriteRaw("  ");

  ChatLine chat;
  for (;;) {
    const uint8_t key = GetKey();
    const bool remote = DoorInput().LastKeyRemote;
    if (remote != chat.last_remote) {
      SetColour(remote ? kCallerColour : kSysopColour);
      chat.last_remote = remote;
    }
    if (key == kKeyEsc) break;
    WriteRaw(std::string(1, static_cast<char>(key)));
    TakeKey(chat, key);
  }

  WriteRawLn("");
  SetColour(kBanner);
  WriteRawLn("  The Light Leaves You As Quickly As It Came.");
  SetColour(kPlainColour);
  WriteRawLn("");
  AutoMorePrompt();
  RestoreScreen();
  StatusLine().RefreshStatusOnKey = true;
}

}  // namespace dl
