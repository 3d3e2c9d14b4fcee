/*
 * Provides a monotonic millisecond clock, a write loop that retries after interruptions and short
 * waits, and a raw terminal mode for a termios the caller then applies.
 */
#include "platform/posix_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pc {

uint64_t MonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void WriteWhole(int fd, const char* data, size_t size, int wait_ms) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN waits up to wait_ms for room, then retries; a poll that times out or fails leaves the
    // rest unwritten.
    if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      if (poll(&p, 1, wait_ms) > 0) continue;
      return;
    }
    // A zero-byte write or any other error ends the write without reporting it.
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void MakeRawMode(termios& settings) {
  settings.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  settings.c_cflag |= CS8;
  // VMIN 0 and VTIME 0 make read return at once with whatever is there, even nothing.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
}

}  // namespace pc
