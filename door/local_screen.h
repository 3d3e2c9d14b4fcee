// The local screen's video services: which adapter is present, where its text memory lies, the
// cursor's shape, and the one save area that keeps the whole screen around the sysop's screens.
#pragma once

#include <cstdint>

namespace dl {

// Adapter kinds as VideoAdapter answers them.
constexpr int kMonochromeAdapter = 0;  // no EGA BIOS, 80 x 25 monochrome
constexpr int kColourAdapter = 1;      // no EGA BIOS, any other initial mode
constexpr int kEgaMonochrome = 2;      // EGA or VGA, monochrome monitor
constexpr int kEgaColour = 3;          // EGA or VGA, colour monitor

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;

bool EgaPresent();
int VideoAdapter();
// The text memory segment of an adapter kind; 0 for a value that is no kind.
uint16_t VideoSegment(int kind);
// Scan lines of a character cell on the present adapter.
uint16_t FontHeight();
void HideCursor();
void ShowCursor();  // a two-line underline at the bottom of the cell

// The whole 25-row screen and the cursor, into the one save area and back.
void SaveScreen();
void RestoreScreen();
// The same for a given adapter kind: a kind without text memory saves and restores no text.
void SaveScreenOf(int kind);
void RestoreScreenOf(int kind);

// The save area blank and the saved cursor at 0, 0, as at load (a part of
// ResetDoorStateForTests).
void ResetScreenSaveForTests();

}  // namespace dl
