// Where the loaders' fatal messages go. The door points these at its own output once it runs;
// until then a line goes to the local screen if the machine has one, else to standard error.
#pragma once

#include <string_view>

namespace dl {

using LineWriter = void (*)(std::string_view line);

// local_only: the local screen alone. caller_and_local: the caller's terminal and the local
// screen, with the colour codes interpreted. A null writer puts the default back.
void SetMessageWriters(LineWriter local_only, LineWriter caller_and_local);

// One line, with its line end, to the local screen only.
void ShowLocalLine(std::string_view line);

// One line, with its line end, to the caller and the local screen.
void ShowCallerLine(std::string_view line);

}  // namespace dl
