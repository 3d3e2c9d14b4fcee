/*
 * Reads the caller's answers on top of GetKey. GetChoice waits until a key matches the choice set,
 * GetLineKey narrows keys to what the line editor accepts, and InputLine either replays the next
 * stacked command or collects a typed line with echo and backspace. A typed line that holds ";"
 * while stacking is on is stored whole in the shared StackedCommands text, and only its first part
 * is returned. Later InputLine calls then answer from that stack without waiting for keys.
 */
#include "door/line_input.h"

#include "door/key_input.h"
#include "door/output.h"
#include "platform/ascii.h"

namespace dl {

namespace {

constexpr char kSeparator = ';';

char UpperChar(uint8_t c) {
  // Only ASCII a to z are raised; 32 is the distance from each lower-case letter to its upper-case
  // one.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

uint8_t GetChoice(std::string_view choices) {
  for (;;) {
    // Upper-casing the key first lets "y" match a set written "Y" and the reverse. A key outside
    // the set is ignored and the loop waits again.
    const uint8_t key = static_cast<uint8_t>(UpperChar(GetKey()));
    // An empty set has no first choice for Enter to pick.
    if (key == kKeyEnter && !choices.empty()) return static_cast<uint8_t>(UpperChar(choices[0]));
    for (char c : choices) {
      if (UpperChar(static_cast<uint8_t>(c)) == static_cast<char>(key)) return key;
    }
  }
}

uint8_t GetLineKey() {
  const uint8_t key = GetKey();
  if (key == 0 || key == kKeyBackspace || key == pc::ascii::kTab || key == kKeyEnter) return key;
  return key >= 32 && key <= 126 ? key : kKeyRefused;
}

std::string TakeStackedCommand() {
  Text& stack = DoorInput().StackedCommands;
  const std::string_view all = stack.view();
  // Example: "A;B;C" cuts at 1, returns "A" and leaves "B;C" stacked. A stack without ";" is taken
  // whole and left empty.
  const size_t cut = all.find(kSeparator);
  if (cut == std::string_view::npos) {
    std::string command(all);
    stack.Assign("");
    return command;
  }
  std::string command(all.substr(0, cut));
  stack.Assign(std::string(all.substr(cut + 1)));
  return command;
}

Text InputLine() {
  // A line of input starts a fresh count for the automatic pause.
  DoorOutput().LinesSincePause = 1;
  std::string result = TakeStackedCommand();
  if (!result.empty()) {
    WriteRaw(result);
  } else {
    for (;;) {
      const uint8_t key = GetLineKey();
      if (key == kKeyEnter) break;
      if (key == kKeyBackspace) {
        if (!result.empty()) {
          result.pop_back();
          // Backspace, blank, backspace wipes the last echoed character; on an empty line nothing
          // is echoed.
          WriteRaw("\b \b");
        }
        continue;
      }
      const char c = static_cast<char>(key);
      // Past Text::kCapacity characters a key is still echoed but no longer kept.
      if (result.size() < Text::kCapacity) result += c;
      WriteRaw(std::string_view(&c, 1));
    }
    // Only a typed line is split: "1;2" with stacking on returns "1" and leaves "2" for the next
    // call. With stacking off the ";" stays in the answer.
    if (result.find(kSeparator) != std::string::npos && DoorInput().StackingOn) {
      DoorInput().StackedCommands.Assign(result);
      result = TakeStackedCommand();
    }
  }
  WriteRawLn("");
  return Text(result);
}

}  // namespace dl
