#include "platform/dos_sharing.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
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
// An open that was refused by the records and waits for them to go marks its class on a byte
// of its own from here, read-locked only while it waits (the kernel drops it with the process).
// Byte 15 is held by nobody, so one probe reaches over the last records and every mark.
constexpr int kMarkFirst = 16;
constexpr int kProbedBytes = kMarkFirst + kShareClasses;
constexpr off_t kWriteGuardByte = kRecordBase + 32;
static_assert(kProbedBytes <= 32);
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

// A byte among `count` from `first` (records, then marks) that another description holds,
// asked for in one lock call; -1 when none of them is held.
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
// The longest an open gives way to waiting ones: past it, a waiter that cannot get in (its
// holder stays, or it stopped) no longer keeps the file from those that the table lets in.
constexpr uint64_t kLongestGivingWayMs = 3000;

// The gate is a write lock, which needs a descriptor open for writing: the file's own when it
// is one (`writable`, as the caller opened it), else the same file opened again for writing. A file
// that nobody may write (read-only attribute, read-only mount) has no gate; JoinSharing does
// without it there, as it does where the lock calls fail.
class Gate {
 public:
  Gate(int fd, bool writable) {
    if (writable) {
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

// Whether an open of class `wanted`, once recorded, would keep out a waiting open of class
// `waiting`: then it waits its turn behind it.
bool KeepsOut(ShareClass wanted, int waiting, bool read_only) {
  return !SharingAllows(wanted, ShareClassAt(waiting), read_only);
}

// The first held byte of a run of `count` from `first` for which `keeps` is true, asked for run
// by run; -1 when none.
template <typename Keeps>
int HeldInRuns(int fd, int first, int count, Keeps keeps) {
  for (int i = 0; i < count;) {
    if (!keeps(i)) {
      ++i;
      continue;
    }
    int end = i;
    while (end < count && keeps(end)) ++end;
    if (const int at = HeldRecord(fd, first + i, end - i); at >= 0) return at;
    i = end;
  }
  return -1;
}

// What keeps `wanted` out, seen through another descriptor: a record that refuses it or is
// refused by it (0-14), or with `defer` the mark of a waiting open that it would keep out
// (kMarkFirst and up); -1 when nothing. Where nothing is held one lock call answers; else one
// call for each run of records that would refuse it, the last reaching on over the marks, as
// many as without marks while none is there.
int Refusing(int fd, ShareClass wanted, bool read_only, bool defer) {
  const auto refuses = [&](int i) { return !SharingAllows(ShareClassAt(i), wanted, read_only); };
  const auto keeps_mark = [&](int i) { return KeepsOut(wanted, i, read_only); };
  const auto keeps = [&](int at) {
    if (at >= kMarkFirst) return keeps_mark(at - kMarkFirst);
    return at >= kShareClasses || refuses(at);  // byte 15 only some other program locks
  };
  const int held = HeldRecord(fd, 0, defer ? kProbedBytes : kShareClasses);
  if (held < 0 || keeps(held)) return held;
  int last_run = kShareClasses;
  while (last_run > 0 && !refuses(last_run - 1)) --last_run;
  while (last_run > 0 && refuses(last_run - 1)) --last_run;
  if (const int at = HeldInRuns(fd, 0, last_run, refuses); at >= 0) return at;
  if (defer) {
    // The last run asks for the records after it and every mark as well: none held, none there.
    const int at = HeldRecord(fd, last_run, kProbedBytes - last_run);
    if (at < 0 || keeps(at)) return at;
  }
  if (const int at = HeldInRuns(fd, last_run, kShareClasses - last_run,
                                [&](int i) { return refuses(last_run + i); });
      at >= 0 || !defer) {
    return at;
  }
  return HeldInRuns(fd, kMarkFirst, kShareClasses, keeps_mark);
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
  // kDeferred: no record refused it, a waiting open's mark did.
  enum class By { kNothing, kRecords, kDeferred, kAnyOpen, kGate };
  By by = By::kNothing;
  int fd = -1;
  ShareClass wanted;
  bool read_only = false;
  bool local = false;  // on a local disk, where a look costs next to nothing
};
Refusal last_refusal;

// The mark of this process's open that waits for the records that refused it: a read lock on
// its class's mark byte, through a descriptor of its own, from the retry's first look until the
// open gets in or the retry ends.
struct Wait {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  off_t mark = 0;
};
Wait waiting_open;

// True when `fd` is the file that this process waits for: its opens give way to no mark.
bool WaitsFor(int fd) {
  if (waiting_open.fd < 0) return false;
  struct stat st {};
  return ::fstat(fd, &st) == 0 && st.st_dev == waiting_open.device &&
         st.st_ino == waiting_open.inode;
}

// Since when this process's opens of one file have been refused, without a break in between.
struct RefusedSince {
  bool on = false;
  dev_t device = 0;
  ino_t inode = 0;
  uint64_t since_ms = 0;

  // Starts counting at the first refusal of the file behind `fd`.
  void Note(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    if (on && st.st_dev == device && st.st_ino == inode) return;
    *this = RefusedSince{true, st.st_dev, st.st_ino, MonotonicMs()};
  }
  // How long opens of the file behind `fd` have been refused; 0 for another file.
  uint64_t For(int fd) {
    if (!on) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != device || st.st_ino != inode) {
      *this = RefusedSince{};
      return 0;
    }
    return MonotonicMs() - since_ms;
  }
};
// By the records (the wait that may be marked), and by the marks (giving way).
RefusedSince kept_out;
RefusedSince giving_way;

void MarkWait() {
  if (waiting_open.fd >= 0 || last_refusal.by != Refusal::By::kRecords) return;
  if (kept_out.For(last_refusal.fd) < kWaitMarkedAfterMs) return;
  struct stat st {};
  if (::fstat(last_refusal.fd, &st) != 0) return;
  const int fd = ::fcntl(last_refusal.fd, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return;
  struct flock mark = ByteLock(F_RDLCK, kRecordBase + kMarkFirst + last_refusal.wanted.Index());
  if (::fcntl(fd, F_OFD_SETLK, &mark) != 0) {
    ::close(fd);
    return;
  }
  waiting_open = Wait{fd, st.st_dev, st.st_ino, mark.l_start};
}

// Unlocked, not only closed: the refusal kept for the next look may share its description.
void DropMark() {
  if (waiting_open.fd < 0) return;
  struct flock mark = ByteLock(F_UNLCK, waiting_open.mark);
  ::fcntl(waiting_open.fd, F_OFD_SETLK, &mark);
  ::close(waiting_open.fd);
  waiting_open = Wait{};
}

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

uint16_t JoinSharing(int fd, ShareClass wanted, bool read_only, bool holds_others) {
  // The record comes first and the check after it, so that an open made without the gate
  // (on a file this node may not write) and one made under it never both join where they
  // exclude each other: the later check sees the other's record. Under the gate no two opens
  // race, so none is refused for another that is refused in turn.
  //
  // A waiting open gives way to no mark (its own among them), and an open that holds another
  // file gives way to none either: so whoever gives way holds nothing that anyone waits for,
  // and no circle of waits can pass through it. Circles between holders that wait for each
  // other's records stay possible as on DOS, and end at the retry's limit as they did. Nor
  // does one give way for longer than kLongestGivingWayMs: a waiter that never gets in (its
  // holder stays, or it stopped) costs the others that much, never their own limit.
  ForgetRefusal();
  const bool waiting = WaitsFor(fd);
  if (!waiting) DropMark();
  const bool defer = !waiting && !holds_others && giving_way.For(fd) < kLongestGivingWayMs;
  Gate gate(fd, wanted.Writes());
  if (gate.busy()) return Refuse(fd, Refusal::By::kGate);
  struct flock record = ByteLock(F_RDLCK, kRecordBase + wanted.Index());
  if (::fcntl(fd, F_OFD_SETLK, &record) != 0) {
    kept_out.Note(fd);
    return Refuse(fd, Refusal::By::kRecords, wanted, read_only);
  }
  if (const int at = Refusing(fd, wanted, read_only, defer); at >= 0) {
    record.l_type = F_UNLCK;
    ::fcntl(fd, F_OFD_SETLK, &record);
    if (at < kMarkFirst) {
      kept_out.Note(fd);
      return Refuse(fd, Refusal::By::kRecords, wanted, read_only);
    }
    giving_way.Note(fd);
    return Refuse(fd, Refusal::By::kDeferred, wanted, read_only);
  }
  StopWaiting();
  return dos_error::kOk;
}

void StopWaiting() {
  DropMark();
  kept_out = RefusedSince{};
  giving_way = RefusedSince{};
}

bool OpensRecorded(int fd) {
  return HeldRecord(fd, 0, kShareClasses) >= 0;
}

uint16_t UnlessOpen(int fd, const std::function<uint16_t()>& action) {
  ForgetRefusal();
  Gate gate(fd, false);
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
      // Once it has been kept out a while, the open marks that it waits.
      MarkWait();
      return Refusing(fd, last_refusal.wanted, last_refusal.read_only, false) >= 0;
    case Refusal::By::kDeferred:
      return Refusing(fd, last_refusal.wanted, last_refusal.read_only, true) >= 0;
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
