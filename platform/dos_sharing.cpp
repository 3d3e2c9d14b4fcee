#include "platform/dos_sharing.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/posix_io.h"

namespace pc {

namespace {

constexpr off_t kRecordBase = off_t{1} << 32;
constexpr off_t kWriteGuardByte = kRecordBase + 32;
// A byte, not a flock: network filesystems turn a flock into a whole-file lock that would
// wait for every sharing record of the file, where a byte-range lock meets only the gate.
constexpr off_t kGateByte = kSharingGateByte;
static_assert(kGateByte == kRecordBase + 33);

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

struct flock RangeLock(short type, off_t offset, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = length;
  return lock;
}

struct flock ByteLock(short type, off_t offset) {
  return RangeLock(type, offset, 1);
}

// True when another open file description holds any lock on the byte.
bool ByteHeld(int fd, off_t offset) {
  struct flock probe = ByteLock(F_WRLCK, offset);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

// A record among `count` from `first` that another description holds, asked for in one lock
// call; -1 when none of them is held.
int HeldRecord(int fd, int first, int count) {
  struct flock probe = RangeLock(F_WRLCK, kRecordBase + first, count);
  if (::fcntl(fd, F_OFD_GETLK, &probe) != 0 || probe.l_type == F_UNLCK) return -1;
  // A lock that reaches over the range (some other program's) holds its first record.
  const off_t at = probe.l_start - kRecordBase;
  return at < first ? first : static_cast<int>(at);
}

// Sleeps about `ms` of real time (a gate is a lock between processes, whatever clock the
// program reads). A termination signal ends the program here, through Halt.
void Nap(uint32_t ms) {
  const timespec pause{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  ::nanosleep(&pause, nullptr);
  CheckTermination();
}

// A gate is held for a few lock calls. Its waiter first lets the holder run a moment, then
// sleeps in steps that grow, so that a gate on a network filesystem is not asked for over and
// over; a gate held for longer than the wait belongs to a node that stopped in the middle of an
// open, and the open is refused like any other, for the caller's retry to wait out.
constexpr int kGateYields = 8;
// The longest wait between two looks at a refusal, on a local disk and on a network one.
constexpr uint32_t kLocalLookMs = 5;
constexpr uint32_t kNetworkLookMs = 100;
constexpr uint32_t kGateWaitMs = 1000;
constexpr uint32_t kGateLongestStepMs = 100;

// The gate is a write lock, which needs a descriptor open for writing: the file's own when it
// is one, else the same file opened again for writing. A file that nobody may write (read-only
// attribute, read-only mount) has no gate; JoinSharing does without it there, as it does where
// the lock calls fail.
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
    if (gate_fd_ >= 0) Take();
  }
  ~Gate() {
    struct flock open_gate = ByteLock(F_UNLCK, kGateByte);
    if (held_) ::fcntl(gate_fd_, F_OFD_SETLK, &open_gate);
    if (own_fd_) ::close(gate_fd_);
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;

  // Another open kept the gate for the whole wait.
  bool busy() const { return busy_; }

 private:
  // True when the gate is held now; false with busy_ unset when the lock call failed.
  bool TryTake() {
    struct flock gate = ByteLock(F_WRLCK, kGateByte);
    held_ = ::fcntl(gate_fd_, F_OFD_SETLK, &gate) == 0;
    busy_ = !held_ && (errno == EAGAIN || errno == EACCES || errno == EINTR);
    return held_;
  }

  void Take() {
    for (int i = 0; i < kGateYields; ++i) {
      if (TryTake() || !busy_) return;
      ::sched_yield();
    }
    const uint64_t end = MonotonicMs() + kGateWaitMs;
    for (uint32_t step = 1; MonotonicMs() < end; step = std::min(step * 2, kGateLongestStepMs)) {
      Nap(step);
      if (TryTake() || !busy_) return;
    }
  }

  int gate_fd_ = -1;
  bool own_fd_ = false;
  bool held_ = false;
  bool busy_ = false;
};

// A record held through another descriptor that refuses `wanted`, or is refused by it; -1 when
// none. Where nothing is held one lock call answers; else one call for each run of records that
// would refuse it.
int Refusing(int fd, ShareClass wanted, bool read_only) {
  const auto refuses = [&](int i) { return !SharingAllows(ShareClassAt(i), wanted, read_only); };
  const int held = HeldRecord(fd, 0, kShareClasses);
  if (held < 0 || refuses(held)) return held;
  for (int i = 0; i < kShareClasses;) {
    if (!refuses(i)) {
      ++i;
      continue;
    }
    int end = i;
    while (end < kShareClasses && refuses(end)) ++end;
    if (const int refusing = HeldRecord(fd, i, end - i); refusing >= 0) return refusing;
    i = end;
  }
  return -1;
}

// False for the filesystems that carry locks between machines (each lock call a round trip to
// a server), and where it cannot tell.
bool OnLocalDisk(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  constexpr unsigned long kNetworkFilesystems[] = {
      0x6969,      // NFS
      0x65735546,  // FUSE (GlusterFS, sshfs...)
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x517B,      // SMB
      0x00C36400,  // Ceph
      0x01021997,  // 9P
      0x5346414F,  // AFS
      0x47504653,  // GPFS
      0x0BD00BD0,  // Lustre
  };
  for (const unsigned long magic : kNetworkFilesystems) {
    if (static_cast<unsigned long>(fs.f_type) == magic) return false;
  }
  return true;
}

// What refused this process's last open, rename or delete, kept so that a retry can look
// whether it is still there before it tries again. The descriptor is a copy of the refused
// one's and holds no lock.
struct Refusal {
  enum class By { kNothing, kRecords, kAnyOpen, kGate };
  By by = By::kNothing;
  int fd = -1;
  ShareClass wanted;
  bool read_only = false;
  bool local = false;  // on a local disk, where a look costs next to nothing
};
Refusal last_refusal;

void ForgetRefusal() {
  if (last_refusal.fd >= 0) ::close(last_refusal.fd);
  last_refusal = Refusal{};
}

uint16_t Refuse(int fd, Refusal::By by, ShareClass wanted = {}, bool read_only = false) {
  ForgetRefusal();
  last_refusal.fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (last_refusal.fd >= 0) {
    last_refusal.by = by;
    last_refusal.wanted = wanted;
    last_refusal.read_only = read_only;
    last_refusal.local = OnLocalDisk(fd);
  }
  return dos_error::kAccessDenied;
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
  ForgetRefusal();
  Gate gate(fd);
  if (gate.busy()) return Refuse(fd, Refusal::By::kGate);
  struct flock record = ByteLock(F_RDLCK, kRecordBase + wanted.Index());
  if (::fcntl(fd, F_OFD_SETLK, &record) != 0) {
    return Refuse(fd, Refusal::By::kRecords, wanted, read_only);
  }
  if (Refusing(fd, wanted, read_only) >= 0) {
    record.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &record);
    return Refuse(fd, Refusal::By::kRecords, wanted, read_only);
  }
  return dos_error::kOk;
}

bool OpensRecorded(int fd) {
  return HeldRecord(fd, 0, kShareClasses) >= 0;
}

uint16_t UnlessOpen(int fd, const std::function<uint16_t()>& action) {
  ForgetRefusal();
  Gate gate(fd);
  if (gate.busy()) return Refuse(fd, Refusal::By::kGate);
  if (OpensRecorded(fd)) return Refuse(fd, Refusal::By::kAnyOpen);
  return action();
}

uint32_t LongestReleaseLookMs() {
  return last_refusal.by != Refusal::By::kNothing && last_refusal.local ? kLocalLookMs
                                                                        : kNetworkLookMs;
}

bool RefusalStands() {
  const int fd = last_refusal.fd;
  switch (last_refusal.by) {
    case Refusal::By::kRecords:
      return Refusing(fd, last_refusal.wanted, last_refusal.read_only) >= 0;
    case Refusal::By::kAnyOpen:
      return OpensRecorded(fd);
    case Refusal::By::kGate:
      return ByteHeld(fd, kGateByte);
    case Refusal::By::kNothing:
      break;
  }
  return false;
}

bool TakeWriteGuard(int fd, uint32_t wait_ms) {
  struct flock guard = ByteLock(F_WRLCK, kWriteGuardByte);
  const uint64_t start = MonotonicMs();
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &guard) == 0) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (MonotonicMs() - start >= wait_ms) return false;
    const timespec one_ms{0, 1000000};
    ::nanosleep(&one_ms, nullptr);
  }
}

}  // namespace pc
