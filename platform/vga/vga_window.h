// The adapter in a window of its own on the desktop (SDL2), 4:3 and resizable; keys typed into
// the window go to the machine's keyboard.
#pragma once

#include <memory>
#include <string>

#include "platform/keyboard.h"
#include "platform/vga/vga.h"

namespace pc {

class VgaWindow : public VgaPresenter {
 public:
  // Key presses waiting in the window (closing the window counts as one); pumps its events.
  virtual bool KeyWaiting() = 0;
  virtual KeyEvent TakeKey() = 0;
};

// The window's size at first: three VGA pixels across per mode 13h pixel, 4:3.
constexpr int kWindowWidth = 960;
constexpr int kWindowHeight = 720;

// Opens the window when a display is there (DISPLAY or WAYLAND_DISPLAY) and SDL2 starts on it;
// null otherwise, and always in a build without SDL2. When a display is named but no window
// opens on it (a stale DISPLAY over ssh), why_not says why.
std::unique_ptr<VgaWindow> OpenVgaWindow(std::string& why_not);

}  // namespace pc
