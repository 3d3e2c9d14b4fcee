// File operations shared by both programs, each opened the sharing-aware way: existence,
// deletion, appending one line, and whether a directory takes a new file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Whether the file can be opened for reading while others may read and write it; a missing
// file, a directory or a file held against readers gives false. Leaves ReadDenyNone in force.
bool FileExists(std::string_view name);

// Whether the file is there with the read-only attribute: nobody may write or delete it.
bool ReadOnlyFile(std::string_view name);

// Deletes the file when it exists; a failed delete is not reported.
void DeleteIfExists(std::string_view name);

// Appends the line and CR LF to the file, creating it when missing. The line is added whole or
// not at all; answers 0 or what failed.
[[nodiscard]] uint16_t AppendLine(std::string_view line, std::string_view file_name);

// Whether the probe file TEST.TST can be created in the directory; it is deleted again.
bool DirectoryUsable(std::string_view directory);

}  // namespace dl
