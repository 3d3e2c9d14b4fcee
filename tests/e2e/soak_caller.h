// Remote callers of real docklog processes for the soak, fault and key-noise tests: a game
// directory from mkgame with one session file per node, and a door whose COM1 is one end of a
// socket pair that the test holds as the caller's modem.
#pragma once

#include <fcntl.h>
#include <poll.h>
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

namespace e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

constexpr size_t kTraderSize = 689;
constexpr size_t kNameField = 0;
constexpr size_t kShipField = 52;
constexpr size_t kScienceField = 78;
constexpr size_t kWeaponsField = 104;
constexpr size_t kSpaceBucksField = 424;

inline Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}
inline int32_t Int32At(const Bytes& file, size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(file[at]) | (uint32_t{file[at + 1]} << 8) |
                              (uint32_t{file[at + 2]} << 16) | (uint32_t{file[at + 3]} << 24));
}
inline void PutInt32At(Bytes& file, size_t at, int32_t value) {
  for (size_t i = 0; i < 4; ++i)
    file[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}
inline std::string NameAt(const Bytes& file, size_t at) {
  return std::string(reinterpret_cast<const char*>(&file[at + 1]), std::min<size_t>(file[at], 25));
}
// A stored name changes its length byte and the characters written, nothing after them.
inline void PutNameAt(Bytes& file, size_t at, std::string_view name) {
  name = name.substr(0, 25);
  file[at] = static_cast<uint8_t>(name.size());
  std::copy(name.begin(), name.end(), file.begin() + static_cast<std::ptrdiff_t>(at + 1));
}
// Trader n's record (1-based) out of a whole TRADER.DAT.
inline Bytes Record(const Bytes& file, int n) {
  const auto at = file.begin() + static_cast<std::ptrdiff_t>((n - 1) * kTraderSize);
  return Bytes(at, at + static_cast<std::ptrdiff_t>(kTraderSize));
}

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

// A game directory by mkgame in which nodes 1..nodes are remote sessions on COM1, node n
// playing trader n with the given Space Bucks; made in a new directory under `parent` and
// removed afterwards.
class NodesGame {
 public:
  NodesGame(int nodes, int32_t space_bucks, const std::string& mkgame_options = "",
            const fs::path& parent = "/tmp") {
    std::string pattern = (parent / "docklog-nodes-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    path_ = root_ / "game";
    const std::string command = std::string(TEST_BUILD_DIR) + "/mkgame " + path_.string() + " " +
                                mkgame_options + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    Bytes traders = ReadBytes(file("TRADER.DAT"));
    for (int n = 1; n <= nodes && n * kTraderSize <= traders.size(); ++n) {
      PutInt32At(traders, (n - 1) * kTraderSize + kSpaceBucksField, space_bucks);
    }
    WriteBytes(file("TRADER.DAT"), traders);
    const std::string node_config = ReadText("NODE1.DAT");
    const std::vector<std::string> info = Lines(ReadText("INFO.1"));
    for (int n = 1; n <= nodes; ++n) {
      WriteText("NODE" + std::to_string(n) + ".DAT", node_config);
      std::string session;
      for (size_t line = 0; line < 16 && line < info.size(); ++line) session += info[line] + "\r\n";
      session += std::to_string(n) + "\r\n1\r\n38400\r\n60\r\n3\r\n";
      WriteText("INFO." + std::to_string(n), session);
    }
  }
  ~NodesGame() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& path() const { return path_; }
  // The game directory's path below `parent`.
  fs::path relative() const { return path_.lexically_relative(root_.parent_path()); }
  fs::path file(const std::string& name) const { return path_ / name; }
  Bytes Traders() const { return ReadBytes(file("TRADER.DAT")); }

 private:
  std::string ReadText(const std::string& name) const {
    const Bytes bytes = ReadBytes(file(name));
    return std::string(bytes.begin(), bytes.end());
  }
  void WriteText(const std::string& name, const std::string& text) const {
    WriteBytes(file(name), Bytes(text.begin(), text.end()));
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 2;
    }
    return lines;
  }
  fs::path root_;
  fs::path path_;
};

// How a door's line is set up: the options after "fd:N" in PC_COM1 (",telnet", ",stall=2"), and
// the room the door's end of the socket has for bytes the caller has not read (0: the default).
struct DoorLine {
  std::string options;
  int send_buffer_bytes = 0;
};

// One docklog process for one node, its caller's end of the line in the test's hands.
class RemoteDoor {
 public:
  RemoteDoor(const fs::path& game, int node, bool telnet = false)
      : RemoteDoor(game, node, DoorLine{telnet ? ",telnet" : ""}) {}
  RemoteDoor(const fs::path& game, int node, const DoorLine& door_line) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    if (door_line.send_buffer_bytes > 0) {
      setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &door_line.send_buffer_bytes,
                 sizeof door_line.send_buffer_bytes);
    }
    pid_ = fork();
    if (pid_ == 0) {
      // Only the door's end survives the exec; every other door's socket stays closed to it.
      fcntl(pair[1], F_SETFD, 0);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      if (chdir(game.c_str()) != 0) _exit(127);
      const std::string line = "fd:" + std::to_string(pair[1]) + door_line.options;
      setenv("PC_COM1", line.c_str(), 1);
      setenv("PC_CONSOLE", "none", 1);
      setenv("PC_PROGRAM_DIR", game.c_str(), 1);
      std::string program = std::string(TEST_BUILD_DIR) + "/docklog";
      std::string node_text = std::to_string(node);
      char* argv[] = {program.data(), node_text.data(), nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    }
    close(pair[1]);
    socket_ = pair[0];
    fcntl(socket_, F_SETFL, fcntl(socket_, F_GETFL) | O_NONBLOCK);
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
    if (socket_ < 0) return;
    const auto end = Clock::now() + std::chrono::seconds(10);
    size_t done = 0;
    while (done < bytes.size() && Clock::now() < end) {
      const ssize_t n = send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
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
    if (socket_ < 0) return 0;
    const ssize_t n = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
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
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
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
  int socket_ = -1;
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
