// Remote callers of real docklog processes for the soak, fault and key-noise tests: a door whose
// COM1 is one end of a socket pair that the test holds as the caller's modem, and what the
// player's record may hold afterwards.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/e2e/sample_game_dir.h"
#include "tests/e2e/trader_bytes.h"

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline Bytes WithBucks(Bytes record, int32_t change) {
  PutInt32At(record, kSpaceBucksField, Int32At(record, kSpaceBucksField) + change);
  return record;
}
inline Bytes WithShip(Bytes record, const std::string& name) {
  PutNameAt(record, kShipField, name);
  return record;
}

// Every record but the player's is as it was, and the player's is one of the allowed ones.
inline void ExpectRecords(const Bytes& before, const Bytes& after,
                          const std::vector<Bytes>& allowed) {
  ASSERT_EQ(after.size(), before.size());
  const Bytes player = Record(after, 1);
  bool found = false;
  for (const Bytes& record : allowed) found = found || record == player;
  size_t first_difference = 0;
  while (first_difference < player.size() && !allowed.empty() &&
         player[first_difference] == allowed.front()[first_difference]) {
    ++first_difference;
  }
  EXPECT_TRUE(found) << "the player's record holds neither the old nor the new values; name "
                     << NameAt(player, kNameField) << ", Space Bucks "
                     << Int32At(player, kSpaceBucksField) << "; first byte unlike the old record "
                     << first_difference;
  for (size_t n = 2; n * kTraderSize <= before.size(); ++n) {
    EXPECT_TRUE(Record(after, static_cast<int>(n)) == Record(before, static_cast<int>(n)))
        << "trader " << n;
  }
}

// Only the names, the crew and the Space Bucks of the player may have changed.
inline void ExpectOnlyPlayerFieldsChanged(const Bytes& before, const Bytes& after) {
  ASSERT_EQ(after.size(), before.size());
  Bytes masked_before = before;
  Bytes masked_after = after;
  for (Bytes* file : {&masked_before, &masked_after}) {
    std::fill(file->begin() + kNameField, file->begin() + kNameField + 26, 0);
    std::fill(file->begin() + kShipField, file->begin() + kWeaponsField + 26, 0);
    std::fill(file->begin() + kSpaceBucksField, file->begin() + kSpaceBucksField + 4, 0);
  }
  EXPECT_TRUE(masked_after == masked_before) << "bytes the door does not own changed";
  for (size_t field : {kNameField, kShipField, kScienceField, kWeaponsField})
    EXPECT_LE(after[field], 25) << "a name longer than its field at " << field;
}

// Which kind of line the caller is on: one end of a socket pair handed over as "fd:N", the
// door's own standard input and output on two pipes ("stdio"), or a TCP connection to the door's
// listener ("listen:127.0.0.1:PORT").
enum class LineKind { kFdSocket, kStdioPipes, kListen };

// How a door's line is set up: the options after the line in PC_COM1 (",telnet", ",stall=2"), the
// room the line has for bytes the caller has not read (0: the default; the door's end of a
// socket pair, the pipe from the door, the caller's end of a TCP connection), the local console
// (PC_CONSOLE), a file for the door's standard error (empty: the test's own) and more of the
// door's environment ("NAME=value").
struct DoorLine {
  std::string options{};
  int send_buffer_bytes = 0;
  LineKind kind = LineKind::kFdSocket;
  std::string console = "none";
  std::string error_file{};
  std::vector<std::string> environment{};
};

// A loopback port that was free a moment ago.
inline int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

// Dials the door's listener until it answers or ms milliseconds have passed; -1 when it never did.
// receive_buffer_bytes > 0 sets the room the caller's end has for what it has not read.
inline int DialLoopback(int port, int ms, int receive_buffer_bytes = 0) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer_bytes > 0) {
      setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer_bytes, sizeof receive_buffer_bytes);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    close(fd);
    poll(nullptr, 0, 20);
  }
  return -1;
}

// One docklog process for one node, its caller's end of the line in the test's hands.
class RemoteDoor {
 public:
  RemoteDoor(const fs::path& game, int node, bool telnet = false)
      : RemoteDoor(game, node, DoorLine{.options = telnet ? ",telnet" : ""}) {}
  RemoteDoor(const fs::path& game, int node, const DoorLine& door_line) {
    // The door's ends: in_fd its input, out_fd its output (one socket for both, or two pipes).
    int door_in = -1;
    int door_out = -1;
    std::string line;
    int port = 0;
    int pair[2];
    switch (door_line.kind) {
      case LineKind::kFdSocket:
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
        if (door_line.send_buffer_bytes > 0) {
          setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &door_line.send_buffer_bytes,
                     sizeof door_line.send_buffer_bytes);
        }
        door_in = door_out = pair[1];
        socket_ = write_fd_ = pair[0];
        line = "fd:" + std::to_string(pair[1]);
        break;
      case LineKind::kStdioPipes: {
        int to_door[2];
        int from_door[2];
        if (pipe2(to_door, O_CLOEXEC) != 0 || pipe2(from_door, O_CLOEXEC) != 0) return;
        if (door_line.send_buffer_bytes > 0)
          fcntl(from_door[1], F_SETPIPE_SZ, door_line.send_buffer_bytes);
        door_in = to_door[0];
        door_out = from_door[1];
        write_fd_ = to_door[1];
        socket_ = from_door[0];
        line = "stdio";
        break;
      }
      case LineKind::kListen:
        port = FreeLoopbackPort();
        line = "listen:127.0.0.1:" + std::to_string(port);
        break;
    }
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      if (door_line.kind == LineKind::kStdioPipes) {
        dup2(door_in, 0);
        dup2(door_out, 1);
      } else {
        // Only the door's end survives the exec; every other door's socket stays closed to it.
        if (door_in >= 0) fcntl(door_in, F_SETFD, 0);
        dup2(null, 0);
        dup2(null, 1);
      }
      if (!door_line.error_file.empty()) {
        const int error = open(door_line.error_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(error, 2);
      }
      if (chdir(game.c_str()) != 0) _exit(127);
      line += door_line.options;
      setenv("PC_COM1", line.c_str(), 1);
      setenv("PC_CONSOLE", door_line.console.c_str(), 1);
      setenv("PC_PROGRAM_DIR", game.c_str(), 1);
      for (const std::string& setting : door_line.environment) {
        const size_t equals = setting.find('=');
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
      }
      std::string program = std::string(TEST_BUILD_DIR) + "/docklog";
      std::string node_text = std::to_string(node);
      char* argv[] = {program.data(), node_text.data(), nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    }
    if (door_in >= 0) close(door_in);
    if (door_out >= 0 && door_out != door_in) close(door_out);
    if (door_line.kind == LineKind::kListen) {
      socket_ = write_fd_ = DialLoopback(port, 10000, door_line.send_buffer_bytes);
      if (socket_ < 0) return;
    }
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
    if (write_fd_ != socket_) fcntl(write_fd_, F_SETFL, fcntl(write_fd_, F_GETFL) | O_NONBLOCK);
  }
  ~RemoteDoor() {
    if (pid_ > 0 && exit_code_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    Hangup();
  }
  RemoteDoor(const RemoteDoor&) = delete;
  RemoteDoor& operator=(const RemoteDoor&) = delete;

  // Reads what the door sent for up to ms milliseconds.
  void Pump(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    do {
      if (socket_ >= 0) {
        pollfd p{socket_, POLLIN, 0};
        if (poll(&p, 1, 5) > 0) {
          char buffer[4096];
          const ssize_t n = read(socket_, buffer, sizeof buffer);
          if (n > 0) Take(std::string_view(buffer, static_cast<size_t>(n)));
        }
      } else {
        poll(nullptr, 0, 5);
      }
      Reap();
    } while (Clock::now() < end);
  }

  // Reads what the door has sent so far, without waiting.
  void ReadWaiting() {
    char buffer[4096];
    ssize_t n = 0;
    while (socket_ >= 0 && (n = read(socket_, buffer, sizeof buffer)) > 0) {
      Take(std::string_view(buffer, static_cast<size_t>(n)));
    }
    Reap();
  }
  // Waits up to ms for the door's end to take more.
  void WaitWritable(int ms) {
    pollfd p{write_fd_, POLLOUT, 0};
    if (write_fd_ >= 0) poll(&p, 1, ms);
  }

  // Waits for the first of the texts after the last one found; its index, or -1.
  int WaitForAny(std::initializer_list<std::string_view> texts, int ms = 15000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (true) {
      size_t best = std::string::npos;
      int which = -1;
      int index = 0;
      for (std::string_view text : texts) {
        const size_t at = plain_.find(text, mark_);
        if (at < best) {
          best = at;
          which = index;
        }
        ++index;
      }
      if (which >= 0) {
        const std::string_view found = *(texts.begin() + which);
        last_ = plain_.substr(mark_, best + found.size() - mark_);
        mark_ = best + found.size();
        return which;
      }
      if (Clock::now() >= end || exit_code_ != kRunning) return -1;
      Pump(10);
    }
  }
  bool WaitFor(std::string_view text, int ms = 15000) { return WaitForAny({text}, ms) == 0; }
  // What the last wait passed over, the text waited for included.
  const std::string& Last() const { return last_; }
  // Everything the caller has read, colour sequences and telnet commands taken out.
  const std::string& Plain() const { return plain_; }

  // A door that has gone or stopped reading for 10 seconds gets no more; never a SIGPIPE.
  void Send(std::string_view bytes) {
    if (write_fd_ < 0) return;
    const auto end = Clock::now() + std::chrono::seconds(10);
    size_t done = 0;
    while (done < bytes.size() && Clock::now() < end) {
      const ssize_t n = SendSome(bytes.substr(done));
      if (n > 0) {
        done += static_cast<size_t>(n);
      } else {
        if (n < 0 && errno != EAGAIN) return;  // the door is gone
        Pump(5);
      }
    }
  }
  // Bytes the door can take now, without reading anything it sent; how many it took.
  size_t SendWithoutReading(std::string_view bytes) {
    if (write_fd_ < 0) return 0;
    const ssize_t n = SendSome(bytes);
    Reap();
    return n > 0 ? static_cast<size_t>(n) : 0;
  }
  // Bytes the door has sent that the caller has not read yet.
  size_t Unread() const {
    int waiting = 0;
    return socket_ >= 0 && ioctl(socket_, FIONREAD, &waiting) == 0 ? static_cast<size_t>(waiting)
                                                                   : 0;
  }
  // The exit code without reading anything, or -1 while it still runs after ms.
  int WaitExitWithoutReading(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (exit_code_ == kRunning && Clock::now() < end) {
      poll(nullptr, 0, 5);
      Reap();
    }
    return exit_code_ == kRunning ? -1 : exit_code_;
  }

  // Keys one at a time, with what the door answers read in between.
  void Type(std::string_view keys, int gap_ms = 15) {
    for (char c : keys) {
      Send(std::string_view(&c, 1));
      Pump(gap_ms);
    }
  }
  void Hangup() {
    if (write_fd_ >= 0 && write_fd_ != socket_) close(write_fd_);
    if (socket_ >= 0) close(socket_);
    socket_ = write_fd_ = -1;
  }
  void Signal(int signal) {
    if (pid_ > 0 && exit_code_ == kRunning) kill(pid_, signal);
  }
  // The exit code (128 + the signal for a killed door), or -1 while it still runs after ms.
  int WaitExit(int ms = 15000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (exit_code_ == kRunning && Clock::now() < end) Pump(5);
    return exit_code_ == kRunning ? -1 : exit_code_;
  }
  bool started() const { return pid_ > 0 && socket_ >= 0; }
  pid_t pid() const { return pid_; }

 private:
  static constexpr int kRunning = -1000;

  void Take(std::string_view bytes) {
    for (char ch : bytes) {
      const auto c = static_cast<uint8_t>(ch);
      switch (state_) {
        case State::kText:
          if (c == 0x1B) {
            state_ = State::kEscape;
          } else if (c == 0xFF) {
            state_ = State::kIac;
          } else {
            plain_ += ch;
          }
          break;
        case State::kEscape:
          state_ = c == '[' ? State::kSequence : State::kText;
          break;
        case State::kSequence:
          if (c >= '@' && c <= '~') state_ = State::kText;
          break;
        case State::kIac:
          if (c == 0xFF) {
            plain_ += ch;
            state_ = State::kText;
          } else if (c >= 0xFB && c <= 0xFE) {
            state_ = State::kIacOption;
          } else if (c == 0xFA) {
            state_ = State::kSub;
          } else {
            state_ = State::kText;
          }
          break;
        case State::kIacOption:
          state_ = State::kText;
          break;
        case State::kSub:
          if (c == 0xF0) state_ = State::kText;
          break;
      }
    }
  }
  // Writes what the door's end takes now, never raising SIGPIPE.
  ssize_t SendSome(std::string_view bytes) {
    if (write_fd_ == socket_) return send(write_fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
    const ssize_t n = write(write_fd_, bytes.data(), bytes.size());
    const int error = errno;
    timespec none{};
    while (sigtimedwait(&pipe_signal, nullptr, &none) > 0) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return n;
  }
  void Reap() {
    if (exit_code_ != kRunning || pid_ <= 0) return;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
  }

  enum class State { kText, kEscape, kSequence, kIac, kIacOption, kSub };
  State state_ = State::kText;
  std::string plain_;
  std::string last_;
  size_t mark_ = 0;
  int socket_ = -1;    // what the door sends arrives here
  int write_fd_ = -1;  // what the caller sends goes here (the same socket, or a pipe)
  pid_t pid_ = -1;
  int exit_code_ = kRunning;
};

// At the menu: pays the fee for a new ship name and comes back to the menu.
inline ::testing::AssertionResult RenameShip(RemoteDoor& door, const std::string& name) {
  const std::pair<std::string, std::string> steps[] = {{"n", "Pay (Y/N): "},
                                                       {"y", "Ship Name: "},
                                                       {name + "\r", "[MORE]"},
                                                       {" ", "Enter Your Choice:"}};
  for (const auto& [keys, answer] : steps) {
    door.Type(keys, 2);
    if (!door.WaitFor(answer)) {
      return ::testing::AssertionFailure() << "no \"" << answer << "\" after \"" << keys << "\":\n"
                                           << door.Plain();
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace e2e
