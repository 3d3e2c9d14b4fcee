// Lines on Linux descriptors: an inherited socket or pipe ("fd:N"), the program's own standard
// input and output ("stdio"), and a serial device in raw mode ("tty:/dev/ttyS0").
#pragma once

#include <memory>
#include <string>

#include "platform/line_backend.h"

namespace pc {

class FdLine : public LineBackend {
 public:
  // owns: the descriptors are closed with the line.
  FdLine(int in_fd, int out_fd, bool owns);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  LineRead Read(uint8_t& byte) override;
  void Write(const uint8_t* data, size_t size) override;
  bool Carrier() override;
  bool ClearToSend() override { return true; }
  int WakeFd() const override { return in_fd_; }
  void Flush() override;

 protected:
  bool closed() const { return closed_; }
  void MarkClosed() { closed_ = true; }
  int out_fd() const { return out_fd_; }

 private:
  bool Fill();
  void Send(const uint8_t* data, size_t size);

  int in_fd_;
  int out_fd_;
  bool owns_;
  bool closed_ = false;
  uint8_t buffer_[512] = {};
  size_t head_ = 0;
  size_t size_ = 0;
  // Bytes sent since the last flush: one write for them, not one a byte.
  uint8_t out_[4096] = {};
  size_t out_size_ = 0;
};

// A serial device: raw 8N1, modem lines read with TIOCMGET. DTR is never dropped by us, not
// even when the descriptor closes at exit (HUPCL is cleared).
class TtyLine final : public FdLine {
 public:
  // Opens the device; an open failure gives a line that is not connected.
  static std::unique_ptr<LineBackend> Open(const std::string& device);
  bool Carrier() override;
  bool ClearToSend() override;
  // The nearest standard speed at or below the one asked for.
  void SetSpeed(uint32_t bps) override;

 private:
  explicit TtyLine(int fd) : FdLine(fd, fd, true), fd_(fd) {}
  int fd_;
};

// The program's own standard input and output. When standard input is a terminal (a sysop
// trying the door by hand) it is put in raw mode, and back as it was when the line closes or
// the program halts.
class StdioLine final : public FdLine {
 public:
  StdioLine();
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
