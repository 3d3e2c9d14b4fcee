// The in-memory line for tests: the test queues the caller's bytes, reads what was sent, and
// drops the carrier or CTS at will.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <utility>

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
};

}  // namespace pc
