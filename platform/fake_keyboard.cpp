#include <cstdio>
#include <cstdlib>

#include "platform/idle.h"
#include "platform/keyboard.h"

namespace pc {

namespace {
constexpr unsigned kQueueSize = 1024;
}  // namespace

void FakeKeyboard::Push(KeyEvent key) {
  if (tail_ - head_ >= kQueueSize) {
    std::fprintf(stderr, "FakeKeyboard: more than %u keys pushed\n", kQueueSize);
    std::abort();
  }
  queue_[tail_++ % kQueueSize] = key;
}

void FakeKeyboard::PushText(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) Push(KeyEvent{static_cast<uint8_t>(*p), 0});
}

bool FakeKeyboard::KeyWaiting() {
  if (empty()) {
    NotePoll();
    return false;
  }
  return true;
}

KeyEvent FakeKeyboard::ReadKey() {
  if (empty()) {
    // A test that reads more keys than it scripted would otherwise wait for ever.
    std::fprintf(stderr, "FakeKeyboard: ReadKey with no key pushed\n");
    std::abort();
  }
  NoteActivity();
  return queue_[head_++ % kQueueSize];
}

}  // namespace pc
