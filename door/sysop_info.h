// The sysop's system-information screen (Alt-I): the caller's session values and the node's BBS
// settings, on the local screen only, and the local MORE prompt that ends it.
#pragma once

#include <string>
#include <vector>

namespace dl {

// Where the screen finds the player's name in the game: the program sets it, since the door
// reads no game records. Without one the line shows no name.
using PlayerNameSource = std::string (*)();
void SetPlayerNameSource(PlayerNameSource source);

// The screen's lines after the box, in colour codes, empty lines included.
std::vector<std::string> SystemInfoLines();

// Shows the information until a local key is pressed; the local screen is put back afterwards.
void SystemInfoWindow();

// A MORE prompt on the local screen alone, wiped after one local key.
void LocalMorePrompt();

}  // namespace dl
