// Reads what arrives on a descriptor until nothing more has come for a moment.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <string>

namespace testing_support {

inline std::string ReadUntilQuiet(int fd, int quiet_ms) {
  std::string got;
  char buffer[65536];
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, quiet_ms) > 0) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace testing_support
