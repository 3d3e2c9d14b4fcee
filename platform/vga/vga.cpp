#include "platform/vga/vga.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/idle.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace pc {

namespace {
constexpr uint8_t kGreyOnBlack = 0x07;
}  // namespace

Vga::Vga() : Vga(MachineFont8x8()) {}

Vga::Vga(const Font8x8& font) : dac_(TextModePalette()), font_(font) {}

uint8_t Vga::In(uint16_t port) {
  switch (port) {
    case vga_port::kDacReadIndex:
      return state_;
    case vga_port::kDacWriteIndex:
      return write_index_;
    case vga_port::kDacData:
      return ReadDacData();
    case vga_port::kInputStatus1:
      return InputStatus();
    default:
      return 0xFF;
  }
}

void Vga::Out(uint16_t port, uint8_t value) {
  switch (port) {
    case vga_port::kDacReadIndex:
      read_index_ = value;
      read_component_ = 0;
      state_ = dac_state::kReading;
      break;
    case vga_port::kDacWriteIndex:
      write_index_ = value;
      write_component_ = 0;
      state_ = dac_state::kWriting;
      break;
    case vga_port::kDacData:
      WriteDacData(value);
      break;
    default:
      break;
  }
}

uint8_t Vga::ReadDacData() {
  const DacColour& entry = dac_[read_index_];
  const uint8_t parts[3] = {entry.red, entry.green, entry.blue};
  const uint8_t value = parts[read_component_];
  if (++read_component_ == 3) {
    read_component_ = 0;
    ++read_index_;  // wraps from 255 to 0 like the hardware's 8-bit index
  }
  return value;
}

void Vga::WriteDacData(uint8_t value) {
  // The DAC takes an entry whole, once its blue has arrived.
  write_latch_[write_component_] = value & kDacComponentMask;
  if (++write_component_ == 3) {
    write_component_ = 0;
    dac_[write_index_] = {write_latch_[0], write_latch_[1], write_latch_[2]};
    ++write_index_;
  }
}

uint8_t Vga::InputStatus() {
  const uint64_t ms = clock().MonotonicMs();
  // The frame starts where ms x 70 passes a multiple of 1000; the retrace holds for its start.
  const uint64_t frame = ms * kRefreshHz / 1000;
  bool retrace = (ms * kRefreshHz) % 1000 < static_cast<uint64_t>(kRetraceMs) * kRefreshHz;
  // A read that comes after a whole retrace went by unseen (the machine was away drawing a
  // presenter) sees it late rather than not at all, so a slow window costs frames, not seconds.
  if (frame != status_frame_ && status_read_) retrace = true;
  status_frame_ = frame;
  status_read_ = true;
  if (retrace && !retrace_was_set_ && mode_ == video_mode::kGraphics320x200) {
    ++retraces_seen_;
    for (VgaPresenter* presenter : presenters_) presenter->Retrace(*this);
  }
  retrace_was_set_ = retrace;
  NotePoll();
  return retrace ? (input_status::kVerticalRetrace | input_status::kDisplayInactive) : 0;
}

uint64_t Vga::FrameNumber() const {
  return TheMachine().clock != nullptr ? clock().MonotonicMs() * kRefreshHz / 1000 : 0;
}

void Vga::SetMode(uint8_t mode) {
  mode_ = mode;
  read_index_ = write_index_ = 0;
  read_component_ = write_component_ = 0;
  state_ = dac_state::kWriting;
  retraces_seen_ = 0;
  retrace_was_set_ = true;  // a retrace going on now is none the program waited for
  if (mode == video_mode::kGraphics320x200) {
    memory_.fill(0);
    dac_ = Mode13Palette();
  } else {
    dac_ = TextModePalette();
    if (TextScreen* screen = TheMachine().screen) {
      screen->SetWindow(Window{});
      screen->SetTextAttr(kGreyOnBlack);
      screen->ClrScr();
    }
  }
  shown_frame_ = UINT64_MAX;  // the new mode is shown at the next refresh
}

const uint8_t* Vga::FontPointer(uint8_t /*bh*/) const {
  return font_.data();
}

void Vga::PokeDac(int entry, DacColour colour) {
  dac_[static_cast<size_t>(entry) & 0xFF] = {static_cast<uint8_t>(colour.red & kDacComponentMask),
                                             static_cast<uint8_t>(colour.green & kDacComponentMask),
                                             static_cast<uint8_t>(colour.blue & kDacComponentMask)};
}

void Vga::AddPresenter(VgaPresenter* presenter) {
  presenters_.push_back(presenter);
}

void Vga::RemovePresenter(VgaPresenter* presenter) {
  presenters_.erase(std::remove(presenters_.begin(), presenters_.end(), presenter),
                    presenters_.end());
}

void Vga::Refresh() {
  if (presenters_.empty()) return;
  const uint64_t frame = FrameNumber();
  if (frame == shown_frame_) return;
  shown_frame_ = frame;
  for (VgaPresenter* presenter : presenters_) presenter->Show(*this);
}

void Vga::ShowNow() {
  shown_frame_ = FrameNumber();
  for (VgaPresenter* presenter : presenters_) presenter->Show(*this);
}

bool DosKeyWaiting() {
  return keyboard().KeyWaiting();
}

}  // namespace pc
