// The real docklog program for the benchmarks: a game directory by mkgame whose nodes are remote
// callers on COM1, a door process whose line is one end of a socket pair the benchmark holds, and
// what a process has cost the machine so far.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/door_process.h"
#include "tests/support/process_use.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A game of the given traders and planets whose nodes 1..nodes are remote callers on COM1, each
// with an hour left, node n playing trader n; the player of node 1 can pay the fee for a new
// name. Made in a new directory under parent, removed afterwards.
class Game {
 public:
  Game(int traders, int planets, int nodes = 1, const fs::path& parent = "/tmp") {
    std::string pattern = (parent / "docklog-bench-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    path_ = root_ / "game";
    const std::string command = std::string(BENCH_BUILD_DIR) + "/mkgame " + path_.string() +
                                " --traders " + std::to_string(traders) + " --planets " +
                                std::to_string(planets) + " >/dev/null";
    if (std::system(command.c_str()) != 0) {
      std::fprintf(stderr, "mkgame failed\n");
      std::exit(1);
    }
    const std::string info = ReadFile(path_ / "INFO.1");
    size_t at = 0;
    for (int line = 0; line < 16; ++line) at = info.find("\r\n", at) + 2;
    const std::string node_config = ReadFile(path_ / "NODE1.DAT");
    for (int n = 1; n <= nodes; ++n) {
      std::ofstream(path_ / ("INFO." + std::to_string(n)), std::ios::binary)
          << info.substr(0, at) << n << "\r\n1\r\n38400\r\n60\r\n3\r\n";
      if (n > 1) std::ofstream(path_ / ("NODE" + std::to_string(n) + ".DAT")) << node_config;
    }
    // 1,000,000 Space Bucks at offset 424 of the first record.
    std::fstream file(path_ / "TRADER.DAT", std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(424);
    const char bucks[4] = {0x40, 0x42, 0x0F, 0x00};
    file.write(bucks, 4);
  }
  ~Game() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& path() const { return path_; }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
  fs::path path_;
};

using testing_support::ProcessorSeconds;
using testing_support::StatusNumber;

// The resident memory of a process, in kilobytes.
inline long RssKb(pid_t pid) {
  return StatusNumber(pid, "VmRSS");
}

// How often a process has gone to sleep so far (each sleep ends in a wake).
inline long Sleeps(pid_t pid) {
  return StatusNumber(pid, "voluntary_ctxt_switches");
}

struct Door {
  pid_t pid = -1;
  int socket = -1;
  std::string received;

  Door(const fs::path& game, int node = 1) {
    const testing_support::DoorProcess door =
        testing_support::SpawnDoor(BENCH_BUILD_DIR, game, node);
    pid = door.pid;
    socket = door.caller;
  }
  ~Door() {
    if (socket >= 0) close(socket);
    if (pid <= 0) return;  // never kill(-1, ...): that is every process
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // Reads until the text has arrived (after `from`) or the time is up.
  bool WaitFor(const std::string& text, size_t from = 0, int ms = 10000) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (received.find(text, from) == std::string::npos) {
      if (Clock::now() >= end) return false;
      pollfd p{socket, POLLIN, 0};
      if (poll(&p, 1, 5) > 0) {
        char buffer[4096];
        const ssize_t n = read(socket, buffer, sizeof buffer);
        if (n <= 0) return false;
        received.append(buffer, static_cast<size_t>(n));
      }
    }
    return true;
  }
  bool AtMenu() { return WaitFor("ter Your Choice: "); }
  void Send(const std::string& keys) {
    if (send(socket, keys.data(), keys.size(), MSG_NOSIGNAL) < 0) std::perror("send");
  }
};

inline double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

}  // namespace bench
