// TCP lines: a connection made to a host ("tcp:HOST:PORT") and a listener that waits for one
// caller ("listen:HOST:PORT", loopback when HOST is empty).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line_backend.h"
#include "platform/line_fd.h"

namespace pc {

// Connects; a failure gives a line that is not connected.
std::unique_ptr<LineBackend> ConnectTcp(const std::string& host, const std::string& port,
                                        uint32_t stall_ms = kLineStallMs);

class TcpListener {
 public:
  // Binds and listens; an empty host is 127.0.0.1, port "0" picks a free one.
  TcpListener(const std::string& host, const std::string& port);
  ~TcpListener();
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  bool ok() const { return fd_ >= 0; }
  uint16_t port() const { return port_; }
  // Where callers dial: "127.0.0.1:2323", "[::1]:2323".
  const std::string& address() const { return address_; }
  // Waits for one caller; a failure gives a line that is not connected.
  std::unique_ptr<LineBackend> Accept(uint32_t stall_ms = kLineStallMs);

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::string address_;
};

}  // namespace pc
