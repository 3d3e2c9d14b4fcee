#include "platform/nonblocking_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace pc {

NonBlockingWriter::NonBlockingWriter(int fd) : fd_(fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_NONBLOCK)) return;  // already ours not to block
  if ((flags & O_ACCMODE) == O_RDONLY) return;    // writes fail, as they should
  if (S_ISREG(st.st_mode)) return;                // a file always takes its bytes
  if (S_ISSOCK(st.st_mode)) {
    way_ = Way::kSocket;  // each send says for itself that it must not wait
    return;
  }
  // A pipe or terminal: a description of our own, opened anew, may be non-blocking without
  // touching the one shared with whoever started us.
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  own_fd_ = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (own_fd_ < 0) way_ = Way::kPolled;
}

NonBlockingWriter::~NonBlockingWriter() {
  if (own_fd_ >= 0) close(own_fd_);
}

long NonBlockingWriter::WriteSome(const void* data, size_t size) {
  if (size == 0) return 0;
  for (;;) {
    ssize_t put = -1;
    switch (way_) {
      case Way::kSocket:
        put = send(fd_, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
        break;
      case Way::kPolled: {
        // No description of our own: write only as much as the end is known to take.
        pollfd p{fd_, POLLOUT, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLOUT)) {
          if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
          return 0;
        }
        put = write(fd_, data, size < PIPE_BUF ? size : PIPE_BUF);
        break;
      }
      case Way::kDirect:
        put = write(fd(), data, size);
        break;
    }
    if (put >= 0) return put;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

bool NonBlockingWriter::WaitForRoom(int ms) const {
  pollfd p{fd(), POLLOUT, 0};
  return poll(&p, 1, ms) > 0 && (p.revents & POLLOUT);
}

}  // namespace pc
