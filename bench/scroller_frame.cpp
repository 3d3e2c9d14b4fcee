// Processor time of one scroller frame: the two lines shifted, the new column filled, and
// 2 x 280 x 8 pixels erased and drawn into mode 13h memory. The retrace is made to come at once,
// so only the frame's own work is counted. Also the terminal picture of a frame.
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/machine.h"
#include "platform/vga/vga.h"
#include "platform/vga/vga_terminal.h"
#include "scroller/advert_texts.h"
#include "scroller/scroll_lines.h"

namespace {

// Every other reading is the start of the next frame, the others the middle of a frame: a
// retrace wait costs two status reads.
class EagerRetraceClock final : public pc::Clock {
 public:
  pc::DosTime Time() override { return {}; }
  pc::DosDate Date() override { return {}; }
  uint64_t MonotonicMs() override {
    if ((++reads_ & 1) != 0) return frame_ * 1000 / pc::kRefreshHz + 7;
    ++frame_;
    return (frame_ * 1000 + pc::kRefreshHz - 1) / pc::kRefreshHz;
  }

 private:
  uint64_t reads_ = 0;
  uint64_t frame_ = 0;
};

class NoIdle final : public pc::Idle {
 public:
  void Pause() override {}
  void NotePoll() override {}
  void NoteActivity() override {}
};

double Seconds(std::clock_t from, std::clock_t to) {
  return static_cast<double>(to - from) / CLOCKS_PER_SEC;
}

}  // namespace

int main() {
  EagerRetraceClock clock;
  NoIdle idle;
  pc::Vga vga{pc::DrawnFont8x8()};
  pc::Machine machine;
  machine.clock = &clock;
  machine.idle = &idle;
  machine.vga = &vga;
  pc::MachineScope scope(machine);
  vga.SetMode(pc::video_mode::kGraphics320x200);

  dl::ScrollLines lines;
  lines.font = vga.FontPointer(pc::font_request::kGraphicsFont);
  for (int i = 0; i < 40; ++i) dl::ScrollCharacter(lines, dl::kFirstAdvert, dl::kSecondAdvert);

  constexpr int kCharacters = 2000;
  const std::clock_t start = std::clock();
  for (int i = 0; i < kCharacters; ++i) {
    dl::ScrollCharacter(lines, dl::kFirstAdvert, dl::kSecondAdvert);
  }
  const std::clock_t end = std::clock();
  const double frame_us = Seconds(start, end) * 1e6 / (kCharacters * dl::kFramesPerCharacter);

  // The terminal picture of each frame of one character, on an 80 x 25 terminal.
  pc::TerminalVgaPresenter terminal(-1, 80, 25);
  terminal.Render(vga, nullptr);
  constexpr int kPictures = 200;
  size_t bytes = 0;
  const std::clock_t picture_start = std::clock();
  for (int i = 0; i < kPictures; ++i) {
    dl::DrawFrame(lines);
    lines.wave_phase = static_cast<uint16_t>((lines.wave_phase + 254) % 255);
    bytes += terminal.Render(vga, nullptr).size();
  }
  const std::clock_t picture_end = std::clock();
  const double picture_us = Seconds(picture_start, picture_end) * 1e6 / kPictures;

  std::printf(
      "scroller frame: %.1f us processor time (target under 1000 us; a frame lasts %.0f us "
      "at %d Hz)\n",
      frame_us, 1e6 / pc::kRefreshHz, pc::kRefreshHz);
  std::printf("terminal picture of a frame (80 x 25): %.1f us processor time, %zu bytes\n",
              picture_us, bytes / kPictures);
  return 0;
}
