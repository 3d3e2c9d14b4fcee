/*
 * A child process acts as a second DOS node driven by the test over two pipes. Each request is a
 * 3-byte head (command, open mode, path length) and then the path. For every command but Q the
 * child answers with a 2-byte DOS result. The constructor forks and starts Serve in the child. Ask
 * sends a request and waits up to a minute for the answer, killing the child when none comes. The
 * destructor sends Q and reaps the child, and Kill ends it at once.
 */
#include "tests/support/other_node.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/dos.h"
#include "platform/dos_real.h"

namespace pc {

namespace {

// What Ask answers when the node is gone, when the request could not be sent, or when no answer
// came.
constexpr uint16_t kNoAnswer = 0xFFFF;
constexpr int kAnswerWaitMs = 60000;  // generous: the machine may be loaded

// A pipe read can return fewer bytes than asked, so it loops. It answers false on end of file or
// error.
bool ReadAll(int fd, char* bytes, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = ::read(fd, bytes + got, count - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

OtherNode::OtherNode(const char* dos_version, const std::string& dir, int user) {
  int to_child[2] = {-1, -1};
  int to_parent[2] = {-1, -1};
  if (::pipe(to_child) != 0 || ::pipe(to_parent) != 0) std::abort();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(to_child[1]);
    ::close(to_parent[0]);
    ::setenv("PC_DOS_VERSION", dos_version, 1);
    // A child that cannot enter its directory ends with 127, and the parent's next Ask then gets
    // no answer.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    // The group goes first because a process that has already given up its user id may no longer
    // be allowed to change its group.
    if (user >= 0 &&
        (::setgid(static_cast<gid_t>(user)) != 0 || ::setuid(static_cast<uid_t>(user)) != 0)) {
      ::_exit(127);
    }
    // `_exit` skips the exit handlers and static destructors of the copy of the test process.
    Serve(to_child[0], to_parent[1]);
    ::_exit(0);
  }
  ::close(to_child[0]);
  ::close(to_parent[1]);
  out_ = to_child[1];
  in_ = to_parent[0];
}

OtherNode::~OtherNode() {
  if (pid_ > 0) {
    // Q makes Serve leave its loop so the child exits, and waitpid then reaps it.
    Ask('Q', 0, "");
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  ::close(out_);
  ::close(in_);
}

void OtherNode::Kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  // With no child, Ask answers kNoAnswer at once and the destructor neither sends Q nor waits.
  pid_ = -1;
}

uint16_t OtherNode::Ask(char command, uint8_t mode, const std::string& path) {
  if (pid_ <= 0) return kNoAnswer;
  std::string message{command, static_cast<char>(mode), static_cast<char>(path.size())};
  message += path;
  if (::write(out_, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
    return kNoAnswer;
  }
  // Q has no answer, so nothing is read back.
  if (command == 'Q') return kNoAnswer;
  // A node stuck in an open is a fault to report, not a test to hang: it is ended.
  pollfd answer{in_, POLLIN, 0};
  uint16_t result = kNoAnswer;
  // The answer must arrive whole, 2 bytes, within kAnswerWaitMs.
  if (::poll(&answer, 1, kAnswerWaitMs) != 1 ||
      ::read(in_, &result, sizeof result) != sizeof result) {
    Kill();
    return kNoAnswer;
  }
  return result;
}

void OtherNode::Serve(int in, int out) {
  RealDos dos("DOCKLOG.EXE");
  dos.set_write_guard_wait_ms(0);  // the node keeps its writers open: nobody waits for a turn
  std::vector<DosHandle> held;
  std::vector<int> gates;
  char head[3] = {};
  // The loop also ends when the parent closes its end.
  while (ReadAll(in, head, 3) && head[0] != 'Q') {
    // The length byte is read as unsigned, giving 0 to 255 rather than a negative count.
    std::string path(static_cast<uint8_t>(head[2]), '\0');
    if (!ReadAll(in, path.data(), path.size())) break;
    uint16_t result = dos_error::kOk;
    if (head[0] == 'O') {
      DosHandle handle = kNoHandle;
      result = dos.Open(path, static_cast<uint8_t>(head[1]), handle);
      if (result == dos_error::kOk) held.push_back(handle);
    } else if (head[0] == 'G') {
      std::string linux_path;
      // This is a write lock on the single byte at kSharingGateByte, taken without waiting on a
      // descriptor of its own. An open-file-description lock belongs to that descriptor and is let
      // go when the descriptor closes.
      struct flock gate {};
      gate.l_type = F_WRLCK;
      gate.l_whence = SEEK_SET;
      gate.l_start = kSharingGateByte;
      gate.l_len = 1;
      const int fd = dos.LinuxPath(path, linux_path) == dos_error::kOk
                         ? ::open(linux_path.c_str(), O_RDWR | O_CLOEXEC)
                         : -1;
      // The answer is 5 when the path cannot be mapped to Linux, the file cannot be opened, or
      // another holder has the byte.
      result = dos_error::kAccessDenied;
      if (fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &gate) == 0) {
        gates.push_back(fd);
        result = dos_error::kOk;
      } else if (fd >= 0) {
        ::close(fd);
      }
    } else {
      // letting go of what this node held
      for (DosHandle handle : held) (void)dos.Close(handle);
      held.clear();
      for (int fd : gates) ::close(fd);
      gates.clear();
    }
    // When the parent's end is gone the loop ends.
    if (::write(out, &result, sizeof result) != sizeof result) break;
  }
}

}  // namespace pc
