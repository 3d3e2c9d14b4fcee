// Writing mail: the line editor that composes a reply into a compose file, and the delivery
// that appends a composed message to the recipient's mail file.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

// Typing starts in this column of the local screen, behind the " >" prompt; reaching the break
// column ends the line, so a line holds 76 characters at most.
constexpr int kComposeTypingColumn = 3;
constexpr int kComposeBreakColumn = 79;

// Lets the player write a message to trader `recipient` into the compose file, the player's
// quote file on top, then delivers it. An empty first line aborts it and deletes the file.
void ComposeMail(std::string_view compose_file, int16_t recipient);

// Appends every line of the file to MAIL\MAIL<n>.DAT in one write, on a line of its own
// after a torn last line, making the MAIL directory when it is missing. False when nothing could be
// delivered whole: n outside 0 to 200, the file gone, no MAIL directory to be had, or a failed
// open, read or write.
bool DeliverMail(int16_t n, std::string_view file_name);

}  // namespace dl
