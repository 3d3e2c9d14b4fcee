// Appending a whole message to a mail file, so that a node that dies on the way tears its own
// message at most and never glues the next sender's message onto it.
#pragma once

#include <cstdint>
#include <string_view>

#include "gamedata/shared_text.h"
#include "util/runtime_errors.h"

namespace dl {

// Writes the text (whole lines, each with its CR LF) at the end of a mail file that Append has
// just opened: first the line end that a torn last line lacks, then the text in one DOS write.
// Answers 0 or the first failure; a short write is kDiskWriteError.
uint16_t AppendMessage(SharedTextFile& mailbox, std::string_view text);

}  // namespace dl
