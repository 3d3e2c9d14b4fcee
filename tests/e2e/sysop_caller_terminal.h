// A remote caller for end-to-end tests: a TCP connection to the door's COM port (PC_COM1 =
// listen:127.0.0.1:PORT) with libvterm as the caller's ANSI terminal.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <string>
#include <thread>

namespace e2e {

// A port on 127.0.0.1 that was free a moment ago.
inline int FreeLocalPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

class CallerTerminal {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  CallerTerminal() {
    vt_ = vterm_new(kRows, kCols);
    vterm_set_utf8(vt_, 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~CallerTerminal() {
    if (fd_ >= 0) close(fd_);
    vterm_free(vt_);
  }
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // Dials the door until it answers or ms milliseconds have passed.
  bool Connect(int port, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
        return true;
      }
      close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Reads what the door sent for up to ms milliseconds.
  void Pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      pollfd p{fd_, POLLIN, 0};
      if (!closed_ && poll(&p, 1, 10) > 0) {
        char buf[4096];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) {
          vterm_input_write(vt_, buf, static_cast<size_t>(n));
          received_.append(buf, static_cast<size_t>(n));
        } else if (n == 0) {
          closed_ = true;
        }
      }
    } while (Clock::now() < end);
  }

  std::string Row(int row) const {  // 1-based
    std::string text;
    for (int col = 0; col < kCols; ++col) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen_, VTermPos{row - 1, col}, &cell);
      text += cell.chars[0] == 0 ? ' ' : static_cast<char>(cell.chars[0]);
    }
    return text;
  }
  std::string Screen() const {
    std::string all;
    for (int row = 1; row <= kRows; ++row) all += Row(row) + "\n";
    return all;
  }
  bool WaitFor(const std::string& text, int ms = 5000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      Pump(20);
    }
    return Screen().find(text) != std::string::npos;
  }
  // One byte at a time, as a person types.
  bool Type(const std::string& keys) {
    for (char c : keys) {
      if (write(fd_, &c, 1) != 1) return false;
      Pump(40);
    }
    return true;
  }

  // Everything the door sent, and whether the door's end has closed the connection.
  const std::string& received() const { return received_; }
  bool closed() const { return closed_; }

 private:
  using Clock = std::chrono::steady_clock;

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int fd_ = -1;
  bool closed_ = false;
  std::string received_;
};

}  // namespace e2e
