// Sends the loaders' fatal messages through the door's output once the session runs: to the
// caller and the local screen, or to the local screen alone where a loader says so.
#pragma once

#include <string_view>

namespace dl {

// Points the loaders' message writers at the door's output.
void RouteLoaderMessages();

// The writers themselves (a line with its line end).
void LoaderLineToLocal(std::string_view line);
void LoaderLineToCallerAndLocal(std::string_view line);

}  // namespace dl
