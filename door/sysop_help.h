// The sysop's hot-key help (Alt-H): a boxed list of the Alt keys and their names, on the local
// screen only.
#pragma once

namespace dl {

// Shows the list until a local key is pressed; the local screen is put back afterwards.
void HotKeyHelp();

}  // namespace dl
