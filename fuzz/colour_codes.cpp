// Fuzz target: any text of up to 255 characters through Print to an ANSI caller on a fake
// machine. With the colour sequences taken out, what the caller got must be the plain text that
// a reading of the codes of our own gives; the local cursor stays inside the door window.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "comm/fossil.h"
#include "comm/port_layer.h"
#include "door/ansi_colour.h"
#include "door/key_input.h"
#include "door/local_ansi.h"
#include "door/output.h"
#include "door/session_info.h"
#include "igm/program_state.h"
#include "platform/clock.h"
#include "platform/fossil_service.h"
#include "platform/halt.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/line_backend.h"
#include "platform/machine.h"
#include "platform/serial_lines.h"
#include "platform/text_screen_memory.h"
#include "tests/support/test_session.h"

namespace {

// The caller's end: keeps what was sent and always has a key ready for a pause.
class CallerLine final : public pc::LineBackend {
 public:
  pc::LineRead Read(uint8_t& byte) override {
    byte = 'x';
    return pc::LineRead::kByte;
  }
  void Write(const uint8_t* data, size_t size) override {
    sent.append(reinterpret_cast<const char*>(data), size);
  }
  bool Carrier() override { return true; }
  bool ClearToSend() override { return true; }
  int WakeFd() const override { return -1; }
  std::string sent;
};

// The caller's text without ESC [ ... sequences.
std::string WithoutSequences(std::string_view sent) {
  std::string plain;
  for (size_t i = 0; i < sent.size(); ++i) {
    if (sent[i] == '\x1b' && i + 1 < sent.size() && sent[i + 1] == '[') {
      i += 2;
      while (i < sent.size() && !(sent[i] >= '@' && sent[i] <= '~')) ++i;
      continue;
    }
    plain += sent[i];
  }
  return plain;
}

// What the codes leave for the caller to read.
std::string Expected(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '`') {
      out += text[i];
      continue;
    }
    if (++i >= text.size()) break;
    switch (text[i]) {
      case '\\':
        out += "\r\n";
        break;
      case '~':
        out += '`';
        break;
      case 'c':
        out += "\r\n\r\n";
        break;
      case 's':
        out += "-\b/\b|\b\\\b \b";
        break;
      case 'k':
        out += "  [MORE]" + std::string(8, '\b') + std::string(8, ' ') + std::string(8, '\b');
        break;
      case 'r':
        ++i;  // the background digit, or whatever stands there
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 255) return 0;
  // An escape typed into a text would make the caller's sequences ambiguous to take apart.
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text) c = c == '\x1b' ? '\x1c' : c;

  pc::FakeClock clock{10, 0, 0};
  pc::FakeIdle idle{clock};
  pc::FakeKeyboard keyboard;
  pc::MemoryTextScreen screen;
  CallerLine line;
  pc::SerialLines lines;
  pc::FossilService fossil{lines, true};
  pc::Machine machine;
  machine.clock = &clock;
  machine.idle = &idle;
  machine.keyboard = &keyboard;
  machine.screen = &screen;
  machine.fossil = &fossil;
  pc::MachineScope scope(machine);
  pc::SetHaltThrowsForTests(true);

  dl::ResetProgramStateForTests();
  testing_support::StartTestSession({.stacking = false});
  dl::Session().TimeLeft = 60;
  screen.SetWindow(pc::Window{1, 1, 80, 24});
  lines.Attach(1, &line);
  dl::SelectFossil();
  dl::FossilPortIndex() = 0;

  try {
    dl::Print(text);
  } catch (const pc::Halted&) {
    __builtin_trap();  // nothing in a text may end the door
  }
  dl::SelectInternal();
  lines.Attach(1, nullptr);

  if (WithoutSequences(line.sent) != Expected(text)) __builtin_trap();
  if (screen.WhereX() < 1 || screen.WhereX() > 80 || screen.WhereY() < 1 || screen.WhereY() > 24) {
    __builtin_trap();
  }
  return 0;
}
