// The node configuration file NODE<n>.DAT in the program's directory: its line splitting, its
// keywords applied to the session record, and the BBS software and drop-file name tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/session_info.h"

namespace dl {

constexpr int kBbsTypeCount = 15;

// Indexed by BbsType; an unknown code gives an empty text.
std::string_view BbsSoftwareName(uint8_t code);
std::string_view DropFileName(uint8_t code);

// The n-th (1 to 3) blank-separated word of a line, upper-cased; empty when there is none.
std::string ConfigWord(std::string_view line, int n);
// The line without its first word, blanks trimmed at both ends, case kept.
std::string ConfigRest(std::string_view line);
// 0 for an empty line or a comment (";" first or second), else how many of words 1-3 exist.
int ConfigWordCount(std::string_view line);

// Applies one line of the file. False when a BBSTYPE or STATUS value is bad; error_text then
// holds the setup error's text.
bool ApplyNodeConfigLine(std::string_view line, SessionInfo& session, std::string& error_text);

// The program directory followed by NODE<n>.DAT for the session's node.
std::string NodeConfigFileName();

// Sets the configuration defaults, reads the command line, reads NODE<n>.DAT when a node was
// given, then applies /L. Ends the program through SetupError when the file is missing or a
// value is bad.
void ReadNodeConfig();

}  // namespace dl
