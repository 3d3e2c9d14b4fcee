/*
 * Sends the loaders' lines through two replaceable function pointers. Each starts at, and returns
 * to when given null, a default writer that drops the colour codes and prints to the machine's
 * screen or to standard error.
 */
#include "gamedata/messages.h"

#include <cstdio>

#include "platform/machine.h"
#include "platform/text_screen.h"
#include "util/colour_text.h"

namespace dl {

namespace {

// Before the door's output exists: the codes are dropped, since nothing here interprets them.
void DefaultWriter(std::string_view line) {
  const std::string plain = StripCodes(line);
  if (pc::TextScreen* screen = pc::TheMachine().screen) {
    for (char c : plain) screen->WriteChar(static_cast<uint8_t>(c));
    screen->WriteChar('\r');
    screen->WriteChar('\n');
    return;
  }
  // With no local screen the line goes to standard error, ended by a plain newline rather than CR
  // LF.
  std::fprintf(stderr, "%s\n", plain.c_str());
}

LineWriter local_writer = DefaultWriter;
LineWriter caller_writer = DefaultWriter;

}  // namespace

void SetMessageWriters(LineWriter local_only, LineWriter caller_and_local) {
  local_writer = local_only != nullptr ? local_only : DefaultWriter;
  caller_writer = caller_and_local != nullptr ? caller_and_local : DefaultWriter;
}

void ShowLocalLine(std::string_view line) {
  local_writer(line);
}

void ShowCallerLine(std::string_view line) {
  caller_writer(line);
}

}  // namespace dl
