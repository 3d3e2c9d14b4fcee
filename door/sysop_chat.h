// The sysop's forced chat (Alt-C): both sides type on one screen, each in its own colour, with
// the words wrapped before the right edge.
#pragma once

namespace dl {

// Runs until the sysop or the caller presses Esc; the local screen is put back afterwards.
void SysopChat();

}  // namespace dl
