/*
 * Opens TCP lines in both directions. ConnectTcp resolves the host and tries each address in turn
 * until one connects; TcpListener binds the first address that both binds and listens, and its
 * Accept polls that socket until a caller arrives. Both paths hand the connected descriptor to
 * SocketLine, which wraps it in an FdLine that reads and writes the same socket. Any failure is
 * reported to the sysop and yields a DeadLine instead, so callers always receive a line object. An
 * empty host resolves as 127.0.0.1.
 */
#include "platform/line_socket.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/halt.h"
#include "platform/line_fd.h"
#include "platform/sysop_notes.h"

namespace pc {

namespace {

std::unique_ptr<LineBackend> SocketLine(int fd, uint32_t stall_ms) {
  // Each key and each character goes out when it is produced.
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // The same descriptor serves as both the input and the output side.
  return std::make_unique<FdLine>(fd, fd, true, stall_ms);
}

}  // namespace

std::unique_ptr<LineBackend> ConnectTcp(const std::string& host, const std::string& port,
                                        uint32_t stall_ms) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int r =
          getaddrinfo(host.empty() ? "127.0.0.1" : host.c_str(), port.c_str(), &hints, &found);
      r != 0) {
    TellSysop("tcp:" + host + ":" + port + " cannot be reached: " + gai_strerror(r) +
              "; the port has no carrier");
    return std::make_unique<DeadLine>();
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
    close(fd);
    fd = -1;
  }
  // Saved before freeaddrinfo so the report shows the last socket or connect failure, not a later
  // errno.
  const int error = errno;
  freeaddrinfo(found);
  if (fd < 0) {
    TellSysop("tcp:" + host + ":" + port + " cannot be reached: " + ErrorWhy(error) +
              "; the port has no carrier");
    return std::make_unique<DeadLine>();
  }
  return SocketLine(fd, stall_ms);
}

TcpListener::TcpListener(const std::string& host, const std::string& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string name = host.empty() ? "127.0.0.1" : host;
  if (const int r = getaddrinfo(name.c_str(), port.c_str(), &hints, &found); r != 0) {
    TellSysop("listen:" + name + ":" + port + " cannot be opened: " + gai_strerror(r) +
              "; the port has no carrier");
    return;
  }
  for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
    fd_ = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd_ < 0) continue;
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // A backlog of one: only one caller at a time waits to be accepted.
    if (bind(fd_, a->ai_addr, a->ai_addrlen) == 0 && listen(fd_, 1) == 0) break;
    close(fd_);
    fd_ = -1;
  }
  const int error = errno;
  freeaddrinfo(found);
  if (fd_ < 0) {
    TellSysop("listen:" + name + ":" + port + " cannot be opened: " + ErrorWhy(error) +
              "; the port has no carrier");
    return;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  // With port "0" the kernel chose the port, so the number actually bound is read back from the
  // socket.
  if (getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length) == 0) {
    if (bound.ss_family == AF_INET) {
      port_ = ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    } else if (bound.ss_family == AF_INET6) {
      port_ = ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
    }
  }
  // An IPv6 literal such as ::1 contains colons, so it is bracketed to give "[::1]:2323".
  const bool v6 = name.find(':') != std::string::npos;
  address_ = (v6 ? "[" + name + "]" : name) + ":" + std::to_string(port_);
}

TcpListener::~TcpListener() {
  if (fd_ >= 0) close(fd_);
}

std::unique_ptr<LineBackend> TcpListener::Accept(uint32_t stall_ms) {
  if (fd_ < 0) return std::make_unique<DeadLine>();
  int fd = -1;
  while (fd < 0) {
    // A hang-up signal while nobody has called yet still ends the program.
    CheckTermination();
    pollfd p{fd_, POLLIN, 0};
    // The 200 ms timeout makes CheckTermination run at least that often; a timeout or an
    // interrupted poll just loops.
    if (poll(&p, 1, 200) <= 0) continue;
    fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    // Interruptions, a spurious wakeup and a caller who hung up before being accepted are retried;
    // any other error stops waiting and yields a DeadLine.
    if (fd < 0 && errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) break;
  }
  if (fd < 0) return std::make_unique<DeadLine>();
  return SocketLine(fd, stall_ms);
}

}  // namespace pc
