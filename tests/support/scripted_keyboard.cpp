#include "tests/support/scripted_keyboard.h"

#include "platform/idle.h"

namespace testing_support {

namespace {

// After this many empty looks at the keyboard in a row the script has nothing more to type.
constexpr uint32_t kPatience = 200000;

}  // namespace

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view text) {
  for (char c : text) keys_.push_back(pc::KeyEvent{static_cast<uint8_t>(c), 0});
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Extended(uint8_t scan) {
  keys_.push_back(pc::KeyEvent{0, scan});
  return *this;
}

bool ScriptedKeyboard::KeyWaiting() {
  pc::NotePoll();
  if (!keys_.empty()) {
    idle_polls_ = 0;
    return true;
  }
  if (Gone()) return false;
  if (++idle_polls_ > kPatience) {
    idle_polls_ = 0;
    throw OutOfKeys("the program waits for a key the script does not hold");
  }
  return false;
}

pc::KeyEvent ScriptedKeyboard::ReadKey() {
  if (on_read_) on_read_();
  if (Gone()) return pc::KeyEvent{};
  if (keys_.empty()) throw OutOfKeys("the program read more keys than the script holds");
  const pc::KeyEvent key = keys_.front();
  keys_.pop_front();
  idle_polls_ = 0;
  return key;
}

}  // namespace testing_support
