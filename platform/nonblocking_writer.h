// Writing to a descriptor that may stop taking bytes (a caller's socket or pipe, a terminal)
// without ever blocking, and without changing the descriptor's flags, which the program that
// handed it to us shares.
#pragma once

#include <cstddef>

namespace pc {

class NonBlockingWriter {
 public:
  explicit NonBlockingWriter(int fd);
  ~NonBlockingWriter();
  NonBlockingWriter(const NonBlockingWriter&) = delete;
  NonBlockingWriter& operator=(const NonBlockingWriter&) = delete;

  // Writes what the other end takes now: the count taken (0 when it takes nothing yet), or -1
  // when it is gone.
  long WriteSome(const void* data, size_t size);
  // Waits up to ms for room to write; false when there was none.
  bool WaitForRoom(int ms) const;
  // The descriptor written to (for poll): our own description when the given one was reopened.
  int fd() const { return own_fd_ >= 0 ? own_fd_ : fd_; }

 private:
  enum class Way { kDirect, kSocket, kPolled };
  int fd_;
  int own_fd_ = -1;
  Way way_ = Way::kDirect;
};

}  // namespace pc
