// Many callers at once, each on the `listen` line of its own docklog node, all nodes on one game
// directory: every caller alternates V (the report) and a key back to the menu as fast as its
// door answers. What a run measures: the time from each key to the end of the screen it asks
// for, screens a second, the doors' processor time, and whether TRADER.DAT is whole afterwards.
#pragma once

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "door_process.h"

namespace bench {

// The end of each screen as it arrives on the line: the report's MORE prompt, the menu's prompt.
constexpr std::string_view kReportEnd = "MORE";
constexpr std::string_view kMenuEnd = "ter Your Choice: ";

struct CrowdFigures {
  std::vector<double> key_to_screen_ms;
  double seconds = 0;
  // Processor time of all doors over the measured seconds (utime + stime of /proc/<pid>/stat).
  double door_cpu_seconds = 0;
  int callers = 0;
  bool all_ended_well = true;  // every door reached its menu, quit with code 0
  std::string trouble;
};

// A port nobody listens on now, for a door to listen on.
inline uint16_t FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// utime + stime of a process so far, in seconds.
inline double StatCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return 0;
  // Fields after the name: state is field 3, utime 14, stime 15.
  size_t at = close_paren + 2;
  for (int field = 3; field < 14; ++field) at = text.find(' ', at) + 1;
  const double utime = std::strtod(text.c_str() + at, nullptr);
  at = text.find(' ', at) + 1;
  const double stime = std::strtod(text.c_str() + at, nullptr);
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class ListenDoor {
 public:
  // A docklog for node in dir whose COM1 is a listen line on a free loopback port; connected
  // once the door listens. BENCH_DOOR_WRAPPER, when set, is put before the program (a
  // profiler: "strace -c -f -o /tmp/door.strace").
  ListenDoor(const fs::path& dir, const fs::path& program_dir, int node) {
    const uint16_t port = FreePort();
    pid_ = fork();
    if (pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      if (chdir(dir.c_str()) != 0) _exit(127);
      const std::string line = "listen:127.0.0.1:" + std::to_string(port);
      setenv("PC_COM1", line.c_str(), 1);
      setenv("PC_CONSOLE", "none", 1);
      setenv("PC_PROGRAM_DIR", program_dir.c_str(), 1);
      std::string program = std::string(BENCH_BUILD_DIR) + "/docklog";
      std::string node_text = std::to_string(node);
      if (const char* wrapper = std::getenv("BENCH_DOOR_WRAPPER")) {
        std::string command = std::string("exec ") + wrapper + " " + program + " " + node_text;
        execl("/bin/sh", "sh", "-c", command.c_str(), nullptr);
      }
      char* argv[] = {program.data(), node_text.data(), nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const auto end = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < end) {
      socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
      close(socket_);
      socket_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (socket_ >= 0) {
      int one = 1;
      setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
  }
  ~ListenDoor() {
    if (socket_ >= 0) close(socket_);
    if (pid_ > 0 && exit_code_ == kRunning) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ListenDoor(const ListenDoor&) = delete;
  ListenDoor& operator=(const ListenDoor&) = delete;

  bool connected() const { return socket_ >= 0; }
  int socket() const { return socket_; }
  pid_t pid() const { return pid_; }

  // Reads what has arrived; false when the line has closed.
  bool Take() {
    char buffer[16384];
    const ssize_t n = recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0) return false;
    if (n > 0) received_.append(buffer, static_cast<size_t>(n));
    return true;
  }
  // The text has arrived since the last key; what came before it is dropped.
  bool Arrived(std::string_view text) {
    const size_t at = received_.find(text);
    if (at == std::string::npos) {
      // Keep a tail long enough for a text split between two reads.
      if (received_.size() > 64) received_.erase(0, received_.size() - 64);
      return false;
    }
    received_.erase(0, at + text.size());
    return true;
  }
  void Send(char key) {
    received_.clear();
    if (send(socket_, &key, 1, MSG_NOSIGNAL) != 1) std::perror("send");
  }
  // The exit code once the door has ended, waiting up to ms; -1 while it runs.
  int WaitExit(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (exit_code_ == kRunning) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      if (Clock::now() >= end) return -1;
      if (socket_ >= 0 && !Take()) {
        close(socket_);
        socket_ = -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return exit_code_;
  }

 private:
  static constexpr int kRunning = -1000;
  pid_t pid_ = -1;
  int socket_ = -1;
  int exit_code_ = kRunning;
  std::string received_;
};

inline Clock::time_point NoTick(Clock::time_point) {
  return Clock::time_point::max();
}

// Waits on every caller's line at once until each has what it waits for; the caller's index
// is passed to on_arrival when its text comes. tick(now) is called on every pass and answers
// when it wants the next. False when a line closed or time ran out.
template <typename Waiting, typename OnArrival, typename Tick>
bool PollCallers(std::vector<std::unique_ptr<ListenDoor>>& doors, Waiting waiting,
                 OnArrival on_arrival, Clock::time_point until, bool stop_at_until, Tick tick) {
  std::vector<pollfd> fds(doors.size());
  for (;;) {
    const Clock::time_point next_tick = tick(Clock::now());
    size_t watched = 0;
    for (size_t i = 0; i < doors.size(); ++i) {
      const bool wait = waiting(i) != nullptr;
      fds[i] = pollfd{wait ? doors[i]->socket() : -1, POLLIN, 0};
      watched += wait ? 1 : 0;
    }
    if (watched == 0) return true;
    const auto now = Clock::now();
    if (now >= until) return stop_at_until;
    const auto wake = std::min(until, next_tick);
    const auto wait_us = std::chrono::duration_cast<std::chrono::microseconds>(wake - now).count();
    const int timeout = wake <= now ? 0 : static_cast<int>(wait_us / 1000 + 1);
    if (poll(fds.data(), fds.size(), timeout) < 0) continue;
    const auto arrived = Clock::now();
    for (size_t i = 0; i < doors.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (!doors[i]->Take()) return false;
      if (const std::string_view* text = waiting(i); text != nullptr && doors[i]->Arrived(*text)) {
        on_arrival(i, arrived);
      }
    }
  }
}

// Runs one caller on each node for the measured seconds. node_dirs[n - 1] is where node n runs
// (the one game directory, or that directory through another mount). Each caller sends its
// next key as soon as its screen has come, or gap_ms after.
inline CrowdFigures RunCrowd(const std::vector<fs::path>& node_dirs, double seconds,
                             int gap_ms = 0) {
  CrowdFigures figures;
  figures.callers = static_cast<int>(node_dirs.size());
  std::vector<std::unique_ptr<ListenDoor>> doors;
  for (size_t n = 1; n <= node_dirs.size(); ++n) {
    doors.push_back(
        std::make_unique<ListenDoor>(node_dirs[n - 1], node_dirs[n - 1], static_cast<int>(n)));
    if (!doors.back()->connected()) {
      figures.all_ended_well = false;
      figures.trouble = "node " + std::to_string(n) + " never listened";
      return figures;
    }
  }
  // Everybody at the menu first.
  std::vector<const std::string_view*> expected(doors.size(), &kMenuEnd);
  auto waiting = [&](size_t i) { return expected[i]; };
  if (!PollCallers(
          doors, waiting, [&](size_t i, Clock::time_point) { expected[i] = nullptr; },
          Clock::now() + std::chrono::seconds(60), false, NoTick)) {
    figures.all_ended_well = false;
    figures.trouble = "not every door reached its menu";
    return figures;
  }

  // V and a key back, as fast as each door answers (or a gap after each screen).
  std::vector<Clock::time_point> sent(doors.size());
  std::vector<Clock::time_point> key_due(doors.size());
  std::vector<char> next_key(doors.size(), 0);
  const auto gap = std::chrono::milliseconds(gap_ms);
  std::vector<double> cpu_before(doors.size());
  for (size_t i = 0; i < doors.size(); ++i) cpu_before[i] = StatCpuSeconds(doors[i]->pid());
  const auto start = Clock::now();
  const auto until =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (size_t i = 0; i < doors.size(); ++i) {
    expected[i] = &kReportEnd;
    sent[i] = Clock::now();
    doors[i]->Send('V');
  }
  bool measuring = true;
  const bool lines_held = PollCallers(
      doors, waiting,
      [&](size_t i, Clock::time_point arrived) {
        if (measuring) figures.key_to_screen_ms.push_back(Ms(arrived - sent[i]));
        if (!measuring || arrived >= until) {
          // Stop at the menu; the screen asked for last still counts.
          expected[i] = expected[i] == &kMenuEnd ? nullptr : &kMenuEnd;
          if (expected[i] != nullptr) doors[i]->Send(' ');
          return;
        }
        const bool at_report = expected[i] == &kReportEnd;
        expected[i] = at_report ? &kMenuEnd : &kReportEnd;
        next_key[i] = at_report ? ' ' : 'V';
        key_due[i] = arrived + gap;
      },
      until, true,
      [&](Clock::time_point now) {
        // The keys whose caller has looked at its screen for the gap go out now.
        Clock::time_point next = Clock::time_point::max();
        for (size_t i = 0; i < doors.size(); ++i) {
          if (next_key[i] == 0) continue;
          if (key_due[i] <= now) {
            sent[i] = Clock::now();
            doors[i]->Send(next_key[i]);
            next_key[i] = 0;
          } else {
            next = std::min(next, key_due[i]);
          }
        }
        return next;
      });
  figures.seconds = Ms(Clock::now() - start) / 1000.0;
  for (size_t i = 0; i < doors.size(); ++i) {
    figures.door_cpu_seconds += StatCpuSeconds(doors[i]->pid()) - cpu_before[i];
  }
  measuring = false;
  // Those who had their screen and were still looking at it: back to the menu.
  for (size_t i = 0; i < doors.size(); ++i) {
    if (next_key[i] == 0) continue;
    expected[i] = next_key[i] == ' ' ? &kMenuEnd : nullptr;
    if (expected[i] != nullptr) doors[i]->Send(' ');
  }
  // Those still on their way finish the screen they asked for and come back to the menu.
  const bool all_back = lines_held && PollCallers(
                                          doors, waiting,
                                          [&](size_t i, Clock::time_point) {
                                            expected[i] =
                                                expected[i] == &kMenuEnd ? nullptr : &kMenuEnd;
                                            if (expected[i] != nullptr) doors[i]->Send(' ');
                                          },
                                          Clock::now() + std::chrono::seconds(30), false, NoTick);
  if (!all_back) {
    figures.all_ended_well = false;
    figures.trouble = "a caller's line closed or a door stopped answering:";
    for (size_t i = 0; i < doors.size(); ++i) {
      const int code = doors[i]->WaitExit(0);
      if (code >= 0)
        figures.trouble +=
            " node " + std::to_string(i + 1) + " ended with " + std::to_string(code) + ";";
      if (expected[i] != nullptr) {
        figures.trouble += " node " + std::to_string(i + 1) + " still waits for \"" +
                           std::string(*expected[i]) + "\";";
      }
    }
    return figures;
  }
  // Q, and a key for the MORE prompt that ends every choice.
  for (size_t i = 0; i < doors.size(); ++i) {
    expected[i] = &kReportEnd;
    doors[i]->Send('Q');
  }
  if (!PollCallers(
          doors, waiting, [&](size_t i, Clock::time_point) { expected[i] = nullptr; },
          Clock::now() + std::chrono::seconds(30), false, NoTick)) {
    figures.all_ended_well = false;
    figures.trouble = "no MORE prompt after Q";
    return figures;
  }
  for (auto& door : doors) door->Send(' ');
  for (size_t i = 0; i < doors.size(); ++i) {
    const int code = doors[i]->WaitExit(15000);
    if (code != 0) {
      figures.all_ended_well = false;
      figures.trouble = "node " + std::to_string(i + 1) + " ended with " + std::to_string(code);
    }
  }
  return figures;
}

// Every record of TRADER.DAT as it was: viewing a report changes nothing.
inline std::string CompareRecords(const std::string& before, const std::string& after,
                                  size_t record_size) {
  if (after.size() != before.size()) return "TRADER.DAT changed size";
  for (size_t at = 0; at < before.size(); at += record_size) {
    if (before.compare(at, record_size, after, at, record_size) != 0) {
      return "record " + std::to_string(at / record_size + 1) + " changed";
    }
  }
  return "";
}

inline void PrintFigures(const char* where, const CrowdFigures& f) {
  if (f.key_to_screen_ms.empty() || f.seconds <= 0) {
    std::printf("%-10s %3d callers  no screens\n", where, f.callers);
    return;
  }
  const double screens = static_cast<double>(f.key_to_screen_ms.size());
  std::printf(
      "%-10s %3d callers  p50 %6.1f ms  p99 %6.1f ms  worst %7.1f ms  %7.1f screens/s  "
      "%.3f %% of a core per caller  %4.0f us a screen\n",
      where, f.callers, Percentile(f.key_to_screen_ms, 0.5), Percentile(f.key_to_screen_ms, 0.99),
      Percentile(f.key_to_screen_ms, 1.0), screens / f.seconds,
      100.0 * f.door_cpu_seconds / f.seconds / f.callers, 1e6 * f.door_cpu_seconds / screens);
  std::fflush(stdout);
}

// Prints a run's figures and its verdict: every door quit with 0, every record of the trader file
// as it was before the run. False when either does not hold.
inline bool ReportCrowd(const char* where, const CrowdFigures& figures, const std::string& before,
                        const fs::path& trader_file, size_t record_size) {
  PrintFigures(where, figures);
  std::string trouble = figures.trouble;
  if (trouble.empty()) trouble = CompareRecords(before, ReadFile(trader_file), record_size);
  if (!trouble.empty()) {
    std::printf("  FAILED: %s\n", trouble.c_str());
    return false;
  }
  std::printf("  every door quit with 0; all %zu TRADER.DAT records as before\n",
              before.size() / record_size);
  return true;
}

// The command line both crowd benchmarks share: [--gap MS] [SECONDS] ...; first is the index of
// SECONDS, the rest follow it.
struct CrowdArguments {
  int gap_ms = 0;
  int first = 1;
  double seconds = 10.0;
};

inline CrowdArguments ParseCrowdArguments(int argc, char** argv) {
  CrowdArguments a;
  if (argc > 2 && std::string(argv[1]) == "--gap") {
    a.gap_ms = std::atoi(argv[2]);
    a.first = 3;
  }
  if (argc > a.first) a.seconds = std::atof(argv[a.first]);
  return a;
}

}  // namespace bench
