// The program's own directory and the making of a whole directory path, through the DOS
// file services of the machine.
#pragma once

#include <string>
#include <string_view>

namespace dl {

// The running program's full path without as many trailing characters as the program's own
// file name has (only its length counts), ending with a backslash.
std::string ProgramDirectory(std::string_view program_file_name);

// A path that starts with a drive: one character and a colon.
bool StartsWithDrive(std::string_view path);
// The drive number (0 for A:) of such a path's first character, in either case; -1 when that
// character is no letter.
int DriveNumber(std::string_view path);

// The path ending in a backslash: one is added when it has none (an empty path gets one).
std::string WithTrailingBackslash(std::string path);

// DOS refuses a change to a directory named with a trailing backslash, except a drive's root.
std::string WithoutTrailingBackslash(std::string path);

// Creates every missing directory of the path and leaves the whole path as the current
// directory; the caller changes back. A path without a drive starts at the current directory,
// or at the current drive's root when it begins with a backslash. A drive letter of a drive that
// does not exist ends the program. Other failures are not reported.
void MakePath(std::string_view path);

}  // namespace dl
