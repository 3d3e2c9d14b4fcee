// The in-memory line for tests: the test queues the caller's bytes, reads what was sent, and
// drops the carrier or CTS at will. With a deadline, a read that finds nothing once the clock has
// passed it throws, so a test that scripted too few keys fails instead of waiting for ever.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/line_backend.h"

namespace pc {

class FakeLine final : public LineBackend {
 public:
  // The caller types these bytes.
  void Feed(std::string_view bytes) { input_.insert(input_.end(), bytes.begin(), bytes.end()); }
  // Everything sent to the caller so far; Take empties it.
  const std::string& sent() const { return sent_; }
  std::string Take() { return std::exchange(sent_, std::string()); }
  // Hangs up: reads answer closed once the fed bytes are gone, and the carrier drops.
  void Hangup() { connected_ = false; }
  void set_cts(bool on) { cts_ = on; }
  uint32_t speed() const { return speed_; }  // 0 until the UART's divisor is programmed
  size_t pending_input() const { return input_.size(); }
  // Bytes written after the hang-up, which the caller never got.
  size_t dropped() const { return dropped_; }
  // Reads that find nothing after clock's monotonic deadline_ms throw std::runtime_error.
  void SetDeadline(Clock& clock, uint64_t deadline_ms) {
    deadline_clock_ = &clock;
    deadline_ms_ = deadline_ms;
  }

  LineRead Read(uint8_t& byte) override;
  void Write(const uint8_t* data, size_t size) override;
  bool Carrier() override { return connected_; }
  bool ClearToSend() override { return cts_; }
  int WakeFd() const override { return -1; }
  void SetSpeed(uint32_t bps) override { speed_ = bps; }

 private:
  std::deque<char> input_;
  std::string sent_;
  bool connected_ = true;
  bool cts_ = true;
  uint32_t speed_ = 0;
  size_t dropped_ = 0;
  Clock* deadline_clock_ = nullptr;  // none: reads wait for ever
  uint64_t deadline_ms_ = 0;
};

}  // namespace pc
