// Placeholder until the interpreter lands: plain characters to the local screen.
#include "door/local_ansi.h"

#include "platform/machine.h"
#include "platform/text_screen.h"

namespace dl {

void EchoWrite(std::string_view text) {
  if (pc::TheMachine().screen == nullptr) return;
  for (char c : text) pc::screen().WriteChar(static_cast<uint8_t>(c));
}

void ScreenWrite(std::string_view text) { EchoWrite(text); }

void ResetEcho() {}

}  // namespace dl
