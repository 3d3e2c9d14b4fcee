#include "platform/dos_sharing.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"

namespace pc {

namespace {

constexpr off_t kRecordBase = off_t{1} << 32;
constexpr off_t kWriteGuardByte = kRecordBase + 32;
// A byte, not a flock: network filesystems turn a flock into a whole-file lock that would
// wait for every sharing record of the file, where a byte-range lock meets only the gate.
constexpr off_t kGateByte = kRecordBase + 33;

// The DOS sharing table, first (held) open by row, second (wanted) by column, both in the
// order Compat, DenyAll, DenyWr, DenyRd, DenyNone with R, W, RW inside each. Y joins, N and C
// are refused (C after the critical error answered "fail"); 1 and 2 join only a read-only file.
// clang-format off
constexpr const char* kTable[kShareClasses] = {
    // Compat DenyAll DenyWr DenyRd DenyNone
    "YYY NNN 1NN NNN 1NN",  // Compat R
    "YYY NNN NNN NNN NNN",  // Compat W
    "YYY NNN NNN NNN NNN",  // Compat RW
    "CCC NNN NNN NNN NNN",  // DenyAll R
    "CCC NNN NNN NNN NNN",  // DenyAll W
    "CCC NNN NNN NNN NNN",  // DenyAll RW
    "2CC NNN YNN NNN YNN",  // DenyWr R
    "CCC NNN NNN YNN YNN",  // DenyWr W
    "CCC NNN NNN NNN YNN",  // DenyWr RW
    "CCC NNN NYN NNN NYN",  // DenyRd R
    "CCC NNN NNN NYN NYN",  // DenyRd W
    "CCC NNN NNN NNN NYN",  // DenyRd RW
    "2CC NNN YYY NNN YYY",  // DenyNone R
    "CCC NNN NNN YYY YYY",  // DenyNone W
    "CCC NNN NNN NNN YYY",  // DenyNone RW
};
// clang-format on

struct flock ByteLock(short type, off_t offset) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  return lock;
}

// True when another open file description holds any lock on the byte.
bool ByteHeld(int fd, off_t offset) {
  struct flock probe = ByteLock(F_WRLCK, offset);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// The gate is a write lock, which needs a descriptor open for writing: the file's own when it
// is one, else the same file opened again for writing. A file that nobody may write (read-only
// attribute, read-only mount) has no gate; JoinSharing does without it there.
class Gate {
 public:
  explicit Gate(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) {
      gate_fd_ = fd;
    } else {
      char again[32] = {};
      std::snprintf(again, sizeof again, "/proc/self/fd/%d", fd);
      gate_fd_ = ::open(again, O_RDWR | O_CLOEXEC);
      own_fd_ = gate_fd_ >= 0;
    }
    if (gate_fd_ < 0) return;
    struct flock gate = ByteLock(F_WRLCK, kGateByte);
    int result = 0;
    while ((result = ::fcntl(gate_fd_, F_OFD_SETLKW, &gate)) != 0 && errno == EINTR) {
    }
    held_ = result == 0;
  }
  ~Gate() {
    struct flock open_gate = ByteLock(F_UNLCK, kGateByte);
    if (held_) ::fcntl(gate_fd_, F_OFD_SETLK, &open_gate);
    if (own_fd_) ::close(gate_fd_);
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

 private:
  int gate_fd_ = -1;
  bool own_fd_ = false;
  bool held_ = false;
};

// True when an open recorded through another descriptor refuses `wanted`, or is refused by it.
bool Refused(int fd, ShareClass wanted, bool read_only) {
  for (int i = 0; i < kShareClasses; ++i) {
    if (ByteHeld(fd, kRecordBase + i) && !SharingAllows(ShareClassAt(i), wanted, read_only)) {
      return true;
    }
  }
  return false;
}

}  // namespace

ShareClass ShareClassAt(int index) {
  return ShareClass{static_cast<ShareAccess>(index % 3), static_cast<ShareMode>(index / 3)};
}

bool SharingAllows(ShareClass held, ShareClass wanted, bool read_only) {
  const int column = wanted.Index();
  switch (kTable[held.Index()][column / 3 * 4 + column % 3]) {
    case 'Y':
      return true;
    case '1':
    case '2':
      return read_only;
    default:
      return false;
  }
}

uint16_t JoinSharing(int fd, ShareClass wanted, bool read_only) {
  // The record comes first and the check after it, so that an open made without the gate
  // (on a file this node may not write) and one made under it never both join where they
  // exclude each other: the later check sees the other's record. Under the gate no two opens
  // race, so none is refused for another that is refused in turn.
  Gate gate(fd);
  struct flock record = ByteLock(F_RDLCK, kRecordBase + wanted.Index());
  if (::fcntl(fd, F_OFD_SETLK, &record) != 0) return dos_error::kAccessDenied;
  if (Refused(fd, wanted, read_only)) {
    record.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &record);
    return dos_error::kAccessDenied;
  }
  return dos_error::kOk;
}

bool OpensRecorded(int fd) {
  for (int i = 0; i < kShareClasses; ++i) {
    if (ByteHeld(fd, kRecordBase + i)) return true;
  }
  return false;
}

uint16_t UnlessOpen(int fd, const std::function<uint16_t()>& action) {
  Gate gate(fd);
  if (OpensRecorded(fd)) return dos_error::kAccessDenied;
  return action();
}

bool TakeWriteGuard(int fd, uint32_t wait_ms) {
  struct flock guard = ByteLock(F_WRLCK, kWriteGuardByte);
  for (uint32_t waited = 0;; ++waited) {
    if (::fcntl(fd, F_OFD_SETLK, &guard) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (waited >= wait_ms) return false;
    const timespec one_ms{0, 1000000};
    ::nanosleep(&one_ms, nullptr);
  }
}

}  // namespace pc
