// The VGA adapter: mode 13h memory at A000h, the 256-entry DAC behind ports 3C7h-3C9h, the
// retrace bit of port 3DAh at 70 Hz from the machine's clock, and the BIOS mode set and font.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/vga/vga_font.h"
#include "platform/vga/vga_palette.h"

namespace pc {

constexpr uint16_t kVgaSegment = 0xA000;
constexpr int kMode13Width = 320;
constexpr int kMode13Height = 200;
constexpr int kMode13Bytes = kMode13Width * kMode13Height;  // 64000
constexpr int kRefreshHz = 70;                              // frames per second in mode 13h
constexpr int kRetraceMs = 2;  // how long bit 3 stays set at the start of each frame

namespace vga_port {
constexpr uint16_t kDacReadIndex = 0x3C7;   // write: entry to read next; read: DAC state
constexpr uint16_t kDacWriteIndex = 0x3C8;  // entry to write next (reads back)
constexpr uint16_t kDacData = 0x3C9;        // red, green, blue in turn; then the next entry
constexpr uint16_t kInputStatus1 = 0x3DA;   // read only: blanking and retrace
}  // namespace vga_port

namespace input_status {
constexpr uint8_t kDisplayInactive = 0x01;  // DD: the beam is blanked, memory is free to touch
constexpr uint8_t kVerticalRetrace = 0x08;  // VR: the beam returns to the top of the screen
}  // namespace input_status

namespace dac_state {
constexpr uint8_t kWriting = 0x00;  // the last index set was the write index
constexpr uint8_t kReading = 0x03;  // the last index set was the read index
}  // namespace dac_state

namespace video_mode {
constexpr uint8_t kText80x25 = 0x03;
constexpr uint8_t kGraphics320x200 = 0x13;  // 256 colours, one byte per pixel
}  // namespace video_mode

// INT 10h 1130h font selectors (BH); this VGA carries the 8 x 8 font only and answers it for all.
namespace font_request {
constexpr uint8_t kGraphicsFont = 0x01;  // the INT 43h font: 8 x 8 in mode 13h
constexpr uint8_t kRom8x8 = 0x03;
}  // namespace font_request

class Vga;

// Shows the adapter's picture somewhere: a window, a terminal, a file.
class VgaPresenter {
 public:
  virtual ~VgaPresenter() = default;
  virtual void Show(const Vga& vga) = 0;
  // The program has just seen a vertical retrace begin in mode 13h (Vga::retraces_seen() counts
  // them): a program that draws once per retrace, as the scroller does, has finished a frame.
  virtual void Retrace(const Vga& /*vga*/) {}
};

class Vga {
 public:
  // Power-on: text mode 03h with its palette, the machine's 8 x 8 font.
  Vga();
  explicit Vga(const Font8x8& font);

  // Segment A000h. The whole 64 KiB segment is there, so any 16-bit offset is a safe write;
  // mode 13h shows the first 64000 bytes.
  uint8_t* Memory() { return memory_.data(); }
  const uint8_t* Memory() const { return memory_.data(); }

  // Port I/O (IN AL,DX / OUT DX,AL) for 3C7h, 3C8h, 3C9h and 3DAh; other ports read FFh.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // INT 10h AH=00h: mode 13h clears the memory and loads the 256-colour palette; mode 03h loads
  // the text palette and clears the text screen with grey on black.
  void SetMode(uint8_t mode);
  uint8_t mode() const { return mode_; }

  // INT 10h AX=1130h: the font table ES:BP points at.
  const uint8_t* FontPointer(uint8_t bh) const;

  // Frames since the clock started, 70 a second: the frame the beam is drawing now.
  uint64_t FrameNumber() const;
  // Since mode 13h was last set: the reads of 3DAh that found the retrace bit set after a read
  // that found it clear, so the waits for the retrace that a drawing program has come through.
  uint64_t retraces_seen() const { return retraces_seen_; }

  // For presenters and tests: the DAC without moving its indexes.
  DacColour PeekDac(int entry) const { return dac_[static_cast<size_t>(entry) & 0xFF]; }
  void PokeDac(int entry, DacColour colour);

  // Presenters are shown each new frame at Refresh; they must outlive the adapter or be removed.
  void AddPresenter(VgaPresenter* presenter);
  void RemovePresenter(VgaPresenter* presenter);
  // Shows the picture on every presenter once a new frame has begun since the last showing.
  void Refresh();
  // Shows it now, whatever the frame.
  void ShowNow();

 private:
  uint8_t InputStatus();
  uint8_t ReadDacData();
  void WriteDacData(uint8_t value);

  std::array<uint8_t, 0x10000> memory_{};
  DacTable dac_{};
  Font8x8 font_{};
  uint8_t mode_ = video_mode::kText80x25;
  uint8_t read_index_ = 0;
  uint8_t write_index_ = 0;
  int read_component_ = 0;
  int write_component_ = 0;
  uint8_t write_latch_[3] = {0, 0, 0};
  uint8_t state_ = dac_state::kWriting;
  uint64_t status_frame_ = 0;  // the frame of the last status read
  bool status_read_ = false;
  bool retrace_was_set_ = true;  // the last read of 3DAh found the retrace bit set
  uint64_t retraces_seen_ = 0;
  std::vector<VgaPresenter*> presenters_;
  uint64_t shown_frame_ = UINT64_MAX;
};

// INT 21h AH=0Bh: is a key waiting? Reads nothing; the key stays for whoever reads next.
bool DosKeyWaiting();

}  // namespace pc
