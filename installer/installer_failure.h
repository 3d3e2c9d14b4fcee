// The end of the installer on a file it cannot read or write: what failed, the file by name,
// what became of the IGM list, the cursor put back, and exit code 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace dl {

// what: "read", "write", ... ; outcome: a closing line for the sysop (may be empty).
[[noreturn]] void InstallerFailure(std::string_view what, std::string_view file, uint16_t code,
                                   std::string_view outcome);

}  // namespace dl
