// The colour setters of every local writer (door, sysop screens, installer): the CRT unit's
// TextColor and TextBackground on the local screen's text attribute.
#pragma once

namespace dl {

// The foreground of colour & 15; a colour above 15 blinks. The background stays.
void TextColour(int colour);
// The background of colour & 7; the foreground and the blink bit stay.
void TextBackground(int colour);

}  // namespace dl
