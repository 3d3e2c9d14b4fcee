/*
 * Shows the adapter in an SDL2 window when the build has SDL2 and the environment names an X11 or
 * Wayland display, and turns the window's key presses and close request into key events. Show and
 * both key calls first drain SDL's event queue into a deque, so keys collect only as fast as those
 * calls come. Show rasterises the whole picture each time and makes a new streaming texture only
 * when the image size changes, as on a switch between mode 13h and text. Without SDL2 no window is
 * opened.
 */
#include "platform/vga/vga_window.h"

#include <cstdlib>
#include <deque>

#ifdef HAVE_SDL2
#include <SDL.h>
#endif

#include "platform/machine.h"
#include "platform/text_screen.h"
#include "platform/vga/vga_raster.h"

namespace pc {

#ifdef HAVE_SDL2

namespace {

class SdlVgaWindow final : public VgaWindow {
 public:
  ~SdlVgaWindow() override {
    // Also runs when Open fails partway, since the window is dropped then, so whatever was created
    // is released; SDL_QuitSubSystem balances the init in Open.
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Only on the display named: without a hint SDL would fall back to a window that nobody sees
  // (its offscreen driver), and the picture would be shown nowhere. SDL_VIDEODRIVER still wins.
  bool Open(bool x11, bool wayland) {
    // With both displays named, Wayland is tried before X11.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "wayland,x11" : wayland ? "wayland" : "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window_ = SDL_CreateWindow("scroller", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               kWindowWidth, kWindowHeight, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return false;
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return false;
    // Letterboxed to 4:3 whatever the window's shape.
    SDL_RenderSetLogicalSize(renderer_, kWindowWidth, kWindowHeight);
    return true;
  }

  void Show(const Vga& vga) override {
    Pump();
    TextScreen* screen = TheMachine().screen;
    const RgbImage image = RasteriseVga(vga, screen != nullptr ? screen->Memory() : nullptr);
    // When the size changes, say 320 x 200 to 640 x 400 on a mode switch, the texture is replaced.
    // If creation fails texture_ stays null and the next Show tries again.
    if (texture_ == nullptr || image.width != texture_width_ || image.height != texture_height_) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                   image.width, image.height);
      texture_width_ = image.width;
      texture_height_ = image.height;
      if (texture_ == nullptr) return;
    }
    // The pitch is width x 3 bytes, the packed RGB24 rows of RgbImage.
    SDL_UpdateTexture(texture_, nullptr, image.rgb.data(), image.width * 3);
    SDL_RenderClear(renderer_);
    // Copying to the whole logical area lets SDL scale the picture to the logical size and
    // letterbox it in the window.
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  bool KeyWaiting() override {
    Pump();
    return !keys_.empty();
  }

  KeyEvent TakeKey() override {
    Pump();
    // An empty queue gives a default KeyEvent instead of waiting.
    if (keys_.empty()) return {};
    const KeyEvent key = keys_.front();
    keys_.pop_front();
    return key;
  }

 private:
  void Pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_KEYDOWN) {
        const SDL_Keycode code = event.key.keysym.sym;
        // Keycodes 1-127 pass through as the character byte; any other key, such as an arrow,
        // becomes character 0, and the scan code is always 0.
        const uint8_t ch = code > 0 && code < 0x80 ? static_cast<uint8_t>(code) : 0;
        keys_.push_back(KeyEvent{ch, 0});  // SDL's scan codes are not the PC's
      } else if (event.type == SDL_QUIT) {
        keys_.push_back(KeyEvent{0x1B, scan::kEsc});  // closing the window is a key too
      }
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_width_ = 0;
  int texture_height_ = 0;
  std::deque<KeyEvent> keys_;
};

}  // namespace

std::unique_ptr<VgaWindow> OpenVgaWindow(std::string& why_not) {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool has_x11 = x11 != nullptr && x11[0] != '\0';
  const bool has_wayland = wayland != nullptr && wayland[0] != '\0';
  // With no display variable, or only empty ones, the result is null and why_not is left
  // untouched, so the caller falls back without a message.
  if (!has_x11 && !has_wayland) return nullptr;
  auto window = std::make_unique<SdlVgaWindow>();
  if (!window->Open(has_x11, has_wayland)) {
    // When both variables are set the reason names DISPLAY, though Wayland was tried first.
    why_not = std::string("no window opens on ") + (has_x11 ? "DISPLAY=" : "WAYLAND_DISPLAY=") +
              (has_x11 ? x11 : wayland);
    return nullptr;
  }
  return window;
}

#else

std::unique_ptr<VgaWindow> OpenVgaWindow(std::string& /*why_not*/) {
  return nullptr;
}

#endif

}  // namespace pc
