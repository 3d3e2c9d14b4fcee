// The lines behind COM1 to COM4, shared by the UARTs and the FOSSIL service. A line is opened
// the first time a port is used, so a listener waits for its caller only when the door opens
// the port, and unused ports are never touched.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/line_backend.h"

namespace pc {

constexpr int kComPorts = 4;
// A line whose input is held is looked at again this soon at the most often: a caller who sends
// without pause costs the node a look every so often, not a wake for every byte.
constexpr uint64_t kPacedLookMs = 10;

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
  // Input the receiving side will not take yet (the UART at its speed, a byte the FOSSIL holds
  // for the program): the line's descriptor then wakes no wait, or a caller who sends without
  // pause would keep the node busy.
  void set_input_held(int port, bool held) { held_[port - 1] = held; }
  // The descriptor belongs to a line whose input is held.
  bool InputHeld(int fd) const;

 private:
  Factory factory_;
  OpenedCallback opened_;
  std::array<std::unique_ptr<LineBackend>, kComPorts> owned_{};
  std::array<LineBackend*, kComPorts> lines_{};
  std::array<bool, kComPorts> tried_{};
  std::array<bool, kComPorts> held_{};
};

}  // namespace pc
