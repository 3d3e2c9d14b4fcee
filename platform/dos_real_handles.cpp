// The real DOS services' handle table: opening, making, reading, writing and closing files,
// each open recorded under the sharing rules between nodes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_errno.h"
#include "platform/dos_real.h"
#include "platform/dos_refusal.h"

namespace pc {

namespace {

using namespace dos_error;
using dos_real_detail::FromErrno;
using dos_real_detail::ReadOnlyMode;

// What a make answers when the name came or went while the file was made: it starts again.
constexpr uint16_t kMakeAgain = 0xFFFF;

// How an open reads and writes, for the sysop's note of a refusal.
std::string_view AccessWords(uint8_t access) {
  switch (access) {
    case open_mode::kRead:
      return "for reading";
    case open_mode::kWrite:
      return "for writing";
    default:
      return "for reading and writing";
  }
}

// A file without a name in the directory of the path, or -1 where the file system has none.
int OpenUnnamed(const std::string& linux_path) {
  const size_t slash = linux_path.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : linux_path.substr(0, slash);
  return ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
}

// Gives an unnamed file the path as its name; false (errno EEXIST) when the name is taken.
bool GiveName(int fd, const std::string& linux_path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, linux_path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

RealDos::~RealDos() {
  for (OpenFile& file : files_) {
    if (file.fd >= 0) ::close(file.fd);
  }
}

RealDos::OpenFile* RealDos::FileOf(DosHandle handle) {
  if (handle < kFirstFileHandle || handle >= kHandleTableSize) return nullptr;
  OpenFile& file = files_[handle];
  return file.fd >= 0 ? &file : nullptr;
}

uint16_t RealDos::FreeHandle(DosHandle& handle) const {
  for (DosHandle h = kFirstFileHandle; h < kHandleTableSize; ++h) {
    if (files_[h].fd < 0) {
      handle = h;
      return kOk;
    }
  }
  return kTooManyOpenFiles;
}

uint16_t RealDos::Adopt(int fd, ShareClass share, bool read_only, DosHandle handle) {
  const bool holds_others =
      std::any_of(files_.begin(), files_.end(), [](const OpenFile& f) { return f.fd >= 0; });
  if (const uint16_t joined = JoinSharing(fd, share, read_only, holds_others); joined != kOk) {
    ::close(fd);
    return joined;
  }
  OpenFile& file = files_[handle];
  file = OpenFile{};
  file.fd = fd;
  file.share = share;
  // Compatibility-mode writers of one file take turns, each from its open to its close, so
  // that what one appends lands whole before or after what another appends. One whose turn
  // does not come within the wait still opens, as the sharing table says, but may not write
  // (HasTurn).
  file.takes_turns = share.sharing == ShareMode::kCompat && share.Writes();
  if (file.takes_turns && !GuardedElsewhere(file)) {
    file.guarded = TakeWriteGuard(fd, write_guard_wait_ms_);
  }
  return kOk;
}

uint16_t RealDos::Open(std::string_view path, uint8_t mode, DosHandle& handle) {
  // Another node may rename or delete the file between our Linux open and our sharing record;
  // then the handle would reach a file that no longer has the name, so the open starts again.
  for (int attempt = 0;; ++attempt) {
    const uint16_t result = OpenOnce(path, mode, handle);
    if (result != kOk || attempt >= kNameChecks || StillNamed(handle, path)) return result;
    LetGo(handle);
    handle = kNoHandle;
  }
}

bool RealDos::StillNamed(DosHandle handle, std::string_view path) {
  const OpenFile* file = FileOf(handle);
  Resolved resolved;
  if (file == nullptr || Resolve(path, resolved) != kOk || !resolved.exists) return false;
  struct stat named {};
  if (resolved.known) {
    named.st_dev = static_cast<dev_t>(resolved.device);
    named.st_ino = static_cast<ino_t>(resolved.inode);
  } else if (::stat(resolved.linux_path.c_str(), &named) != 0) {
    return false;
  }
  struct stat held {};
  return ::fstat(file->fd, &held) == 0 && named.st_dev == held.st_dev &&
         named.st_ino == held.st_ino;
}

uint16_t RealDos::OpenOnce(std::string_view path, uint8_t mode, DosHandle& handle) {
  handle = kNoHandle;
  const uint8_t access = mode & open_mode::kAccessMask;
  uint8_t sharing = (mode & open_mode::kShareMask) >> 4;
  if (access > open_mode::kReadWrite || sharing > (open_mode::kDenyNone >> 4)) {
    return kInvalidAccessCode;
  }
  if (version_.major < 3) sharing = 0;  // no sharing bits before DOS 3.0
  Resolved resolved;
  if (const uint16_t r = Resolve(path, resolved); r != kOk) return r;
  if (!resolved.exists) return kFileNotFound;
  struct stat st {};
  if (resolved.known) {
    st.st_mode = static_cast<mode_t>(resolved.mode);
  } else if (::stat(resolved.linux_path.c_str(), &st) != 0) {
    NoteFileRefusal("open", resolved.linux_path, AccessWords(access), errno);
    return FromErrno(errno);
  }
  if (S_ISDIR(st.st_mode)) {
    NoteFileRefusal("open", resolved.linux_path, AccessWords(access), EISDIR);
    return kAccessDenied;
  }
  const ShareClass share{static_cast<ShareAccess>(access), static_cast<ShareMode>(sharing)};
  const bool read_only = ReadOnlyMode(st);
  if (share.Writes() && read_only) {
    NoteFileRefusal("open", resolved.linux_path, AccessWords(access),
                    "the file is read-only (its owner may not write it)");
    return kAccessDenied;
  }
  DosHandle slot = kNoHandle;
  if (const uint16_t r = FreeHandle(slot); r != kOk) return r;
  // A write-only open reads too underneath: its sharing record is a read lock.
  const int flags = (share.Writes() ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  const int fd = ::open(resolved.linux_path.c_str(), flags);
  if (fd < 0) {
    const int error = errno;
    NoteFileRefusal("open", resolved.linux_path, AccessWords(access), error);
    return FromErrno(error);
  }
  if (const uint16_t r = Adopt(fd, share, read_only, slot); r != kOk) return r;
  files_[slot].linux_path = resolved.linux_path;
  handle = slot;
  return kOk;
}

uint16_t RealDos::Create(std::string_view path, uint8_t attributes, DosHandle& handle) {
  return MakeFile(path, attributes, false, handle);
}

uint16_t RealDos::CreateNew(std::string_view path, uint8_t attributes, DosHandle& handle) {
  return MakeFile(path, attributes, true, handle);
}

uint16_t RealDos::MakeFile(std::string_view path, uint8_t attributes, bool only_new,
                           DosHandle& handle) {
  for (int attempt = 0;; ++attempt) {
    const uint16_t result = MakeFileOnce(path, attributes, only_new, handle);
    if (result == kMakeAgain) {
      if (attempt >= kNameChecks) return kAccessDenied;
      continue;
    }
    if (result != kOk || attempt >= kNameChecks || StillNamed(handle, path)) return result;
    LetGo(handle);
    handle = kNoHandle;
  }
}

uint16_t RealDos::MakeFileOnce(std::string_view path, uint8_t attributes, bool only_new,
                               DosHandle& handle) {
  handle = kNoHandle;
  Resolved resolved;
  if (const uint16_t r = Resolve(path, resolved); r != kOk) return r;
  struct stat st {};
  if (resolved.exists) {
    if (only_new) return kFileExists;
    if (::stat(resolved.linux_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      NoteFileRefusal("create", resolved.linux_path, "", EISDIR);
      return kAccessDenied;
    }
    if (::stat(resolved.linux_path.c_str(), &st) == 0 && ReadOnlyMode(st)) {
      NoteFileRefusal("create", resolved.linux_path, "",
                      "the file is read-only (its owner may not write it)");
      return kAccessDenied;
    }
  }
  DosHandle slot = kNoHandle;
  if (const uint16_t r = FreeHandle(slot); r != kOk) return r;
  const ShareClass share{ShareAccess::kReadWrite, ShareMode::kCompat};
  if (!resolved.exists) {
    // DOS makes a file and records its open in one step. Here a new file gets its name only
    // once its sharing record is in place, so that no node renaming or deleting by name takes
    // it over, empty, between the two. Without unnamed files the name is made first, below.
    const int unnamed = OpenUnnamed(resolved.linux_path);
    if (unnamed >= 0) {
      if (const uint16_t r = Adopt(unnamed, share, false, slot); r != kOk) return r;
      files_[slot].linux_path = resolved.linux_path;
      if (GiveName(unnamed, resolved.linux_path)) return FinishMade(slot, attributes, handle);
      const int error = errno;
      LetGo(slot);
      if (error == EEXIST) return only_new ? kFileExists : kMakeAgain;
    }
  }
  // A file that is there is opened, not made: made again just after another node renamed it
  // away, it would be empty and unrecorded for a moment.
  int flags = O_RDWR | O_CLOEXEC;
  if (!resolved.exists) flags |= O_CREAT | (only_new ? O_EXCL : 0);
  const int fd = ::open(resolved.linux_path.c_str(), flags, 0666);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) return kFileExists;
    if (error == ENOENT && resolved.exists) return kMakeAgain;
    NoteFileRefusal("create", resolved.linux_path, "", error);
    return error == ENOENT ? kPathNotFound : FromErrno(error);
  }
  // Emptied only once it is ours: a file that another open keeps from us stays whole, and an
  // appender at work finishes first; one that keeps its turn too long makes the create fail.
  if (const uint16_t r = Adopt(fd, share, false, slot); r != kOk) return r;
  files_[slot].linux_path = resolved.linux_path;
  if (!HasTurn(files_[slot])) {
    LetGo(slot);
    return kAccessDenied;
  }
  // A new file is left as it is: another node may have opened it and written to it already.
  // So is one renamed away before our record was made: it is the taker's now, and the make
  // starts again.
  if (!only_new && StillNamed(slot, path) && ::ftruncate(fd, 0) != 0) {
    NoteFileRefusal("empty", resolved.linux_path, "", errno);
    LetGo(slot);
    return kAccessDenied;
  }
  return FinishMade(slot, attributes, handle);
}

uint16_t RealDos::FinishMade(DosHandle slot, uint8_t attributes, DosHandle& handle) {
  const int fd = files_[slot].fd;
  struct stat st {};
  if ((attributes & attribute::kReadOnly) != 0 && ::fstat(fd, &st) == 0) {
    ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
  }
  handle = slot;
  return kOk;
}

uint16_t RealDos::Close(DosHandle handle) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  ::close(file->fd);  // drops the sharing record and the write guard with it
  *file = OpenFile{};
  return kOk;
}

void RealDos::LetGo(DosHandle handle) {
  (void)Close(handle);
}

uint16_t RealDos::Read(DosHandle handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->share.access == ShareAccess::kWrite) return kAccessDenied;
  auto* bytes = static_cast<char*>(buffer);
  while (done < count) {
    const ssize_t n = ::read(file->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      NoteFileRefusal("read", file->linux_path, "", errno);
      return done > 0 ? kOk : kAccessDenied;
    }
    if (n == 0) break;
    done = static_cast<uint16_t>(done + n);
  }
  return kOk;
}

bool RealDos::GuardedElsewhere(const OpenFile& file) const {
  struct stat mine {};
  if (::fstat(file.fd, &mine) != 0) return false;
  for (const OpenFile& other : files_) {
    if (&other == &file || other.fd < 0 || !other.guarded) continue;
    struct stat st {};
    if (::fstat(other.fd, &st) == 0 && st.st_dev == mine.st_dev && st.st_ino == mine.st_ino) {
      return true;
    }
  }
  return false;
}

// The turn is taken at the open or not at all: a writer that came while another held it has
// found the end of the file before the other's text landed there, and writing at that end
// later would overwrite it. It opens again, as an append that is refused does.
bool RealDos::HasTurn(const OpenFile& file) {
  return !file.takes_turns || file.guarded || GuardedElsewhere(file);
}

uint16_t RealDos::Write(DosHandle handle, const void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  if (!file->share.Writes()) return kAccessDenied;
  // Without its turn a writer would write, or cut the file, at the end where another writer
  // is writing: the write is refused and the file stays as the other leaves it.
  if (!HasTurn(*file)) return kAccessDenied;
  if (count == 0) {
    // A write of nothing sets the file's end at the pointer.
    const off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->fd, position) != 0) return kAccessDenied;
    return kOk;
  }
  const auto* bytes = static_cast<const char*>(buffer);
  int failure = 0;
  while (done < count) {
    const ssize_t n = ::write(file->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = errno;
    if (n <= 0) break;
    done = static_cast<uint16_t>(done + n);
  }
  // A full disk (or a full quota, or the file size limit) shows as a short count, as on DOS,
  // and the caller takes a count short of what it asked for as a write error; any other
  // refusal is an error of its own.
  if (failure != 0) NoteFileRefusal("write", file->linux_path, "", failure);
  const bool disk_full = failure == ENOSPC || failure == EDQUOT || failure == EFBIG;
  if (done == 0 && failure != 0 && !disk_full) return kAccessDenied;
  return kOk;
}

uint16_t RealDos::Seek(DosHandle handle, int32_t offset, SeekOrigin origin, uint32_t& position) {
  OpenFile* file = FileOf(handle);
  if (file == nullptr) return kInvalidHandle;
  int64_t base = 0;
  int64_t move = offset;
  switch (origin) {
    case SeekOrigin::kStart:
      move = static_cast<uint32_t>(offset);  // from the start the offset is unsigned
      break;
    case SeekOrigin::kCurrent:
      base = ::lseek(file->fd, 0, SEEK_CUR);
      break;
    case SeekOrigin::kEnd: {
      struct stat st {};
      if (::fstat(file->fd, &st) != 0) return kAccessDenied;
      base = st.st_size;
      break;
    }
    default:
      return kInvalidFunction;
  }
  const int64_t target = base + move;
  if (base < 0 || target < 0 || target > int64_t{0xFFFFFFFF}) return kInvalidFunction;
  if (::lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0) return kInvalidFunction;
  position = static_cast<uint32_t>(target);
  return kOk;
}

}  // namespace pc
