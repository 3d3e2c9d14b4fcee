// The screen that stops the program when the host game's settings file GAME.DAT is missing:
// the host game has not been set up yet.
#pragma once

namespace dl {

// Shows the screen with its two pauses (either may show incoming mail) and ends the program
// with exit code 0. Mail that changed the player's record is written back however it ends.
[[noreturn]] void ShowMissingGameScreen();

}  // namespace dl
