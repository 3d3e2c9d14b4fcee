// Whole small files through the DOS file services: read at once, or written afresh, each
// step's DOS error answered so that the installer can tell what failed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dl {

// Reads the whole file, opened for reading while others may read and write it. 0 or the
// DOS error.
uint16_t ReadWholeFile(std::string_view path, std::string& bytes);

// Creates the file afresh (emptying one that is there) and writes the bytes. 0 or the DOS
// error; a short write counts as an error (write fault).
uint16_t WriteWholeFile(std::string_view path, std::string_view bytes);

}  // namespace dl
