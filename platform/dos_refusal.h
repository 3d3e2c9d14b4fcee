// The sysop's note of a file the system refuses: which file, which operation and why, said once
// (the programs above see only DOS's "access denied" and tell the caller in their own words).
#pragma once

#include <string>
#include <string_view>

#include "platform/sysop_notes.h"

namespace pc {

// True for the errors that only the sysop can mend: permissions, a read-only filesystem, a
// directory in the way, a full disk, a failing device. A missing or existing name is not one.
bool SysopMustMend(int error);

// "<program>: cannot <verb> <path>[ <how>]: <why>", e.g. "docklog: cannot open
// /srv/bbs/game/TRADER.DAT for reading and writing: permission denied (running as trader)".
std::string RefusalText(std::string_view program, std::string_view verb, std::string_view path,
                        std::string_view how, std::string_view why);

// Tells the sysop (sysop_notes.h) when SysopMustMend(error); a relative path is made whole.
void NoteFileRefusal(std::string_view verb, const std::string& linux_path, std::string_view how,
                     int error);
// The same with a reason of our own.
void NoteFileRefusal(std::string_view verb, const std::string& linux_path, std::string_view how,
                     std::string_view why);

}  // namespace pc
