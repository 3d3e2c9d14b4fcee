// The real docklog program as a remote caller sees it over a socket: the time from start to the
// first byte and to the whole menu with 200 traders and 255 planets (target under 20 ms), the
// time from a typed key to its echo in a name prompt (target under 30 ms), and the processor time
// a door takes while it waits at the menu for 10 seconds (target under 1% of one core).
//   bench_remote_door [idle seconds]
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

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// A game of 200 traders and 255 planets whose node 1 is a remote caller on COM1.
fs::path MakeGame() {
  char pattern[] = "/tmp/docklog-bench-XXXXXX";
  const fs::path game = fs::path(mkdtemp(pattern)) / "game";
  const std::string command = std::string(BENCH_BUILD_DIR) + "/mkgame " + game.string() +
                              " --traders 200 --planets 255 >/dev/null";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "mkgame failed\n");
    std::exit(1);
  }
  std::ifstream in(game / "INFO.1", std::ios::binary);
  std::string info((std::istreambuf_iterator<char>(in)), {});
  std::string head;
  size_t at = 0;
  for (int line = 0; line < 16; ++line) at = info.find("\r\n", at) + 2;
  head = info.substr(0, at) + "1\r\n1\r\n38400\r\n60\r\n3\r\n";
  std::ofstream(game / "INFO.1", std::ios::binary | std::ios::trunc) << head;
  // The player can pay the fee for a new name: 1,000,000 Space Bucks at offset 424.
  std::fstream traders(game / "TRADER.DAT", std::ios::binary | std::ios::in | std::ios::out);
  traders.seekp(424);
  const char bucks[4] = {0x40, 0x42, 0x0F, 0x00};
  traders.write(bucks, 4);
  return game;
}

struct Door {
  pid_t pid = -1;
  int socket = -1;
  std::string received;

  Door(const fs::path& game) {
    int pair[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
    pid = fork();
    if (pid == 0) {
      fcntl(pair[1], F_SETFD, 0);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      if (chdir(game.c_str()) != 0) _exit(127);
      const std::string line = "fd:" + std::to_string(pair[1]);
      setenv("PC_COM1", line.c_str(), 1);
      setenv("PC_CONSOLE", "none", 1);
      setenv("PC_PROGRAM_DIR", game.c_str(), 1);
      std::string program = std::string(BENCH_BUILD_DIR) + "/docklog";
      char node[] = "1";
      char* argv[] = {program.data(), node, nullptr};
      execv(program.c_str(), argv);
      _exit(127);
    }
    close(pair[1]);
    socket = pair[0];
  }
  ~Door() {
    close(socket);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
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
  void Send(const std::string& keys) {
    if (send(socket, keys.data(), keys.size(), MSG_NOSIGNAL) < 0) std::perror("send");
  }
  // User and system processor time so far, in seconds.
  double CpuSeconds() const {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::string rest = stat.substr(stat.rfind(')') + 2);
    std::vector<std::string> fields;
    size_t at = 0;
    while (at < rest.size()) {
      const size_t end = rest.find(' ', at);
      fields.push_back(rest.substr(at, end - at));
      if (end == std::string::npos) break;
      at = end + 1;
    }
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    return (std::stod(fields[11]) + std::stod(fields[12])) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
  }
};

double Percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  const int idle_seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  const fs::path game = MakeGame();

  // Start-up: fork to the first byte, and to the menu's last prompt.
  std::vector<double> first_byte;
  std::vector<double> whole_menu;
  for (int run = 0; run < 15; ++run) {
    const auto start = Clock::now();
    Door door(game);
    if (!door.WaitFor("")) return 1;
    pollfd p{door.socket, POLLIN, 0};
    poll(&p, 1, 10000);
    first_byte.push_back(Ms(Clock::now() - start));
    if (!door.WaitFor("ter Your Choice: ")) {
      std::fprintf(stderr, "no menu\n");
      return 1;
    }
    whole_menu.push_back(Ms(Clock::now() - start));
  }
  std::printf("start-up, 200 traders, 255 planets, 15 runs\n");
  std::printf("  to the first byte    median %6.2f ms  worst %6.2f ms  (target < 20 ms)\n",
              Percentile(first_byte, 0.5), Percentile(first_byte, 1.0));
  std::printf("  to the whole menu    median %6.2f ms  worst %6.2f ms\n",
              Percentile(whole_menu, 0.5), Percentile(whole_menu, 1.0));

  // Key to echo at the ship's name prompt.
  {
    Door door(game);
    if (!door.WaitFor("ter Your Choice: ")) return 1;
    door.Send("n");
    if (!door.WaitFor("Pay ")) return 1;
    door.Send("y");
    if (!door.WaitFor("ip Name: ")) return 1;
    std::vector<double> latency;
    for (int key = 0; key < 20; ++key) {
      const size_t from = door.received.size();
      const std::string letter(1, static_cast<char>('a' + key));
      const auto sent = Clock::now();
      door.Send(letter);
      if (!door.WaitFor(letter, from)) return 1;
      latency.push_back(Ms(Clock::now() - sent));
      usleep(30000);
    }
    std::printf("key to echo in a name prompt, 20 keys\n");
    std::printf("  median %6.2f ms  95th %6.2f ms  worst %6.2f ms  (target < 30 ms)\n",
                Percentile(latency, 0.5), Percentile(latency, 0.95), Percentile(latency, 1.0));
  }

  // Idle at the menu.
  {
    Door door(game);
    if (!door.WaitFor("ter Your Choice: ")) return 1;
    usleep(200000);
    const double cpu_before = door.CpuSeconds();
    const auto wall_before = Clock::now();
    sleep(static_cast<unsigned>(idle_seconds));
    const double cpu = door.CpuSeconds() - cpu_before;
    const double wall = Ms(Clock::now() - wall_before) / 1000.0;
    std::printf("idle at the menu for %.1f s\n", wall);
    std::printf("  processor time %.3f s = %.2f %% of one core  (target < 1 %%)\n", cpu,
                100.0 * cpu / wall);
  }
  std::error_code ignored;
  fs::remove_all(game.parent_path(), ignored);
  return 0;
}
