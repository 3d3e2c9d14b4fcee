// The advert scroller from start to end: fade the text screen out, scroll the two advert lines in
// mode 13h until a key waits, fade out, and fade the credit line in on the text screen.
#pragma once

namespace dl {

// The key that stopped the scroller is left for whatever reads the keyboard next.
void RunAdvertShow();

}  // namespace dl
