// Lines on Linux descriptors: an inherited socket or pipe ("fd:N"), the program's own standard
// input and output ("stdio"), and a serial device in raw mode ("tty:/dev/ttyS0").
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/line_backend.h"
#include "platform/nonblocking_writer.h"

namespace pc {

// Output never blocks: what the other end has not taken yet waits in the line's own buffer, and
// past kLineHighWater the line holds clear-to-send low, as a modem with a full buffer does, so
// the program waits in its own send loop, where its checks go on. A line whose other end takes
// nothing for the stall limit while bytes wait is taken as gone, like a dropped carrier.
constexpr size_t kLineHighWater = 16 * 1024;
constexpr uint32_t kLineStallMs = 60'000;
// While the program ends, a line that takes nothing for this long is given up at once.
constexpr uint32_t kLineExitStallMs = 300;

class FdLine : public LineBackend {
 public:
  // owns: the descriptors are closed with the line.
  FdLine(int in_fd, int out_fd, bool owns, uint32_t stall_ms = kLineStallMs);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  LineRead Read(uint8_t& byte) override;
  void Write(const uint8_t* data, size_t size) override;
  bool Carrier() override;
  bool ClearToSend() override;
  int WakeFd() const override { return in_fd_; }
  // Sends what the other end takes now; never waits.
  void Flush() override;
  // At the end: waits for the other end to take the rest, while it takes any of it.
  void Drain();
  size_t pending() const { return out_.size() - out_head_; }
  bool OutputWaiting() const override { return !closed_ && pending() > 0; }
  int OutputWakeFd() const override { return OutputWaiting() ? writer_.fd() : -1; }
  void set_stall_ms(uint32_t ms) { stall_ms_ = ms; }

 protected:
  bool closed() const { return closed_; }
  void MarkClosed();
  int out_fd() const { return out_fd_; }

 private:
  using SteadyClock = std::chrono::steady_clock;
  bool Fill();
  void Send();
  bool Stalled(uint32_t limit_ms) const;

  int in_fd_;
  int out_fd_;
  bool owns_;
  bool closed_ = false;
  uint32_t stall_ms_;
  uint8_t buffer_[512] = {};
  size_t head_ = 0;
  size_t size_ = 0;
  bool looked_empty_ = false;  // Carrier's look ahead found nothing, for the Read just after it
  NonBlockingWriter writer_;
  // Bytes the other end has not taken, from out_head_ on.
  std::vector<uint8_t> out_;
  size_t out_head_ = 0;
  SteadyClock::time_point last_taken_ = SteadyClock::now();
};

// A serial device: raw 8N1, modem lines read with TIOCMGET. DTR is never dropped by us, not
// even when the descriptor closes at exit (HUPCL is cleared).
class TtyLine final : public FdLine {
 public:
  // Opens the device; an open failure gives a line that is not connected.
  static std::unique_ptr<LineBackend> Open(const std::string& device,
                                           uint32_t stall_ms = kLineStallMs);
  bool Carrier() override;
  bool ClearToSend() override;
  // The nearest standard speed at or below the one asked for.
  void SetSpeed(uint32_t bps) override;

 private:
  TtyLine(int fd, uint32_t stall_ms) : FdLine(fd, fd, true, stall_ms), fd_(fd) {}
  int fd_;
};

// The program's own standard input and output. When standard input is a terminal (a sysop
// trying the door by hand) it is put in raw mode, and back as it was when the line closes or
// the program halts.
class StdioLine final : public FdLine {
 public:
  explicit StdioLine(uint32_t stall_ms = kLineStallMs);
  ~StdioLine() override;
};

// A line that was never there: no carrier, nothing to read, writes lost.
class DeadLine final : public LineBackend {
 public:
  LineRead Read(uint8_t&) override { return LineRead::kClosed; }
  void Write(const uint8_t*, size_t) override {}
  bool Carrier() override { return false; }
  bool ClearToSend() override { return false; }
  int WakeFd() const override { return -1; }
};

}  // namespace pc
