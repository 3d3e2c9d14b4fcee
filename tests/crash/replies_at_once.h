// Two nodes reply at once to trader 3, one of them stalled by strace in the middle of its append
// (the write into MAIL3.DAT held back for longer than the other node waits for its turn): both
// replies whole in the mail file once, or the one not there reported as not delivered. The
// directory is reached by the two nodes through two paths: one disk, or two mounts of one volume.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace crash {

struct RepliesAtOnce {
  std::vector<std::string> broken;  // the invariants that did not hold
  std::string mail;                 // MAIL3.DAT afterwards
  std::string screens;              // what the two callers saw at the end
};

// The game directory is made in parent_a (its programs included); parent_b reaches the same
// place (parent_a itself on one disk).
RepliesAtOnce ReplyFromTwoNodesAtOnce(const std::filesystem::path& parent_a,
                                      const std::filesystem::path& parent_b, int stall_ms);

}  // namespace crash
