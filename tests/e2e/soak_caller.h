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
#include "tests/support/door_process.h"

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

using testing_support::DialLoopback;
using testing_support::DoorLine;
using testing_support::FreeLoopbackPort;
using testing_support::LineKind;

// One docklog process for one node, its caller's end of the line in the test's hands.
class RemoteDoor {
 public:
  RemoteDoor(const fs::path& game, int node, bool telnet = false)
      : RemoteDoor(game, node, DoorLine{.options = telnet ? ",telnet" : ""}) {}
  RemoteDoor(const fs::path& game, int node, const DoorLine& door_line) {
    const testing_support::DoorProcess door =
        testing_support::SpawnDoor(TEST_BUILD_DIR, game, node, door_line);
    if (door.caller < 0) return;
    pid_ = door.pid;
    socket_ = door.caller;
    write_fd_ = door.write_fd;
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
