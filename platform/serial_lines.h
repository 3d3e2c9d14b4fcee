// The lines behind COM1 to COM4, shared by the UARTs and the FOSSIL service. A line is opened
// the first time a port is used, so a listener waits for its caller only when the door opens
// the port, and unused ports are never touched.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/line_backend.h"

namespace pc {

constexpr int kComPorts = 4;

class SerialLines {
 public:
  using Factory = std::function<std::unique_ptr<LineBackend>(int port)>;
  using OpenedCallback = std::function<void(LineBackend& line)>;

  SerialLines() = default;
  explicit SerialLines(Factory factory) : factory_(std::move(factory)) {}

  // A line owned elsewhere (a test's fake) for port 1-4.
  void Attach(int port, LineBackend* line);
  // Told about every line the factory opens (the real machine wakes its idle wait on it).
  void set_opened_callback(OpenedCallback callback) { opened_ = std::move(callback); }

  // The line of port 1-4, opened now if it was not; nullptr for no port or no line.
  LineBackend* line(int port);
  // The line if it is already open; never opens one.
  LineBackend* open_line(int port) const;
  // Sends what every open line has gathered.
  void FlushAll();
  // Some open line still holds bytes its other end has not taken.
  bool OutputWaiting() const;
  // The descriptors that tell when those lines can take more; false when one of them cannot.
  bool OutputWakeFds(std::vector<int>& fds) const;

 private:
  Factory factory_;
  OpenedCallback opened_;
  std::array<std::unique_ptr<LineBackend>, kComPorts> owned_{};
  std::array<LineBackend*, kComPorts> lines_{};
  std::array<bool, kComPorts> tried_{};
};

}  // namespace pc
