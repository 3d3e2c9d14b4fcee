// File sharing between opens, as SHARE did between nodes: the table of which second open may
// join a held one, and its record on the Linux file as open-file-description locks.
//
// Every open records its access and sharing as a read lock on one of fifteen reserved bytes at
// 2^32 and above, where no DOS file pointer reaches. A new open takes another reserved byte
// as a short gate, records itself, looks for the bytes that other opens hold and checks each
// against the table, taking its record back when one refuses it; closing the descriptor drops
// its record. The check counts opens of the same process as well, as DOS did. Only byte-range
// locks are used, so the same rules hold between machines on a network filesystem that
// carries such locks between its clients.
//
// Compatibility mode: compatibility-mode opens of different processes meet as they did in the
// several sessions of one multitasker: they all succeed, whichever machine a node runs on, so
// that nodes on several machines join each other's files as nodes on one do. Writers in
// compatibility mode take turns through TakeWriteGuard below.
#pragma once

#include <cstdint>
#include <functional>

namespace pc {

enum class ShareAccess : uint8_t { kRead = 0, kWrite = 1, kReadWrite = 2 };
enum class ShareMode : uint8_t {
  kCompat = 0,
  kDenyAll = 1,
  kDenyWrite = 2,
  kDenyRead = 3,
  kDenyNone = 4
};

struct ShareClass {
  ShareAccess access = ShareAccess::kRead;
  ShareMode sharing = ShareMode::kCompat;
  int Index() const { return static_cast<int>(sharing) * 3 + static_cast<int>(access); }
  bool Writes() const { return access != ShareAccess::kRead; }
};
constexpr int kShareClasses = 15;
// The byte whose write lock is a file's gate, taken for the moment of an open's check.
constexpr int64_t kSharingGateByte = (int64_t{1} << 32) + 33;
ShareClass ShareClassAt(int index);

// Whether a second open may join one that is held. `read_only` is the file's read-only
// attribute, which lets a reader in beside a compatibility-mode reader.
bool SharingAllows(ShareClass held, ShareClass wanted, bool read_only);

// Checks `wanted` against every open of the file under the gate and, when it may join,
// records it on `fd` (open for reading, and for writing too when `wanted` writes). Answers 0 or 5:
// 5 as well when another open kept the gate for a second, which only one that stopped half way
// does. A termination signal during the wait for the gate ends the program there, through Halt.
//
// An open that would keep out one that waits for the file (another node's open refused by the
// records, retrying) waits its turn behind it: it is refused too while that one waits, unless
// it is the waiting one or `holds_others` (this process holds other files open). So a stream
// of opens that overlap each other cannot keep a refused one out for ever; with no open
// waiting, the answer is the sharing table's alone.
uint16_t JoinSharing(int fd, ShareClass wanted, bool read_only, bool holds_others = false);

// The retry of a refused open has ended, in or not: it no longer waits its turn.
void StopWaiting();
// How long an open is kept out by the records before a look at its refusal marks that it
// waits: the short waits of a busy file stay as the table makes them, without a turn.
constexpr uint64_t kWaitMarkedAfterMs = 300;

// True when an open is recorded on the file through a descriptor other than `fd`.
bool OpensRecorded(int fd);

// Runs `action` (a rename or delete of the file behind `fd`, open for reading) under the gate
// unless an open is recorded on the file; answers 5 when one is, else the action's answer. Holding
// the gate keeps an open that is half done from joining a file just as it loses its name.
uint16_t UnlessOpen(int fd, const std::function<uint16_t()>& action);

// Whether what refused this process's last JoinSharing or UnlessOpen with 5 (an open recorded
// on the file, an open waiting for it, or its gate) is still there: one look, no wait. False
// when that call was not refused, so a retry that cannot tell tries again. An open refused by
// the records waits its turn from a look kWaitMarkedAfterMs after its first refusal on, until
// StopWaiting or it gets in.
bool RefusalStands();
// The longest a retry waits between two looks at RefusalStands: on a network filesystem each
// look is a round trip to its servers, on a local disk next to nothing.
uint32_t LongestReleaseLookMs();

// Keeps compatibility-mode writers of one file apart: an open takes an exclusive lock that it
// keeps until it is closed, so another appender's text lands before or after its own, never
// inside or over it. A holder that does not let go within the wait is not waited for without
// end: the answer is false, and the caller may not write. Answers true when the lock is held.
bool TakeWriteGuard(int fd, uint32_t wait_ms);

}  // namespace pc
