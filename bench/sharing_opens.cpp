// What an open of a record file costs in lock calls: each case runs its opens in a child process
// under `strace -c` and prints the fcntl calls per open (the sharing record, its check, the gate)
// and the time per open without strace. On a network filesystem every lock call is a round trip
// to the servers, so the count is what matters there.
//   bench_sharing_opens [dir] [rounds] [holder_dir]
// dir: a temporary one by default, or a GlusterFS mount, say; holder_dir: where the other
// process reaches the same files (the other mount of the volume: another machine).
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gamedata/share_mode.h"
#include "platform/dos_real.h"

namespace {

namespace fs = std::filesystem;

struct Case {
  const char* what;
  uint8_t held;    // the mode another process holds the file in; 0xFF: none
  uint8_t wanted;  // the mode of the opens counted
};

constexpr uint8_t kNone = 0xFF;
constexpr Case kCases[] = {
    {"nothing held, ReadDenyWrite", kNone, 0x20},
    {"nothing held, WriteDenyAll", kNone, 0x11},
    {"beside a reader, ReadDenyWrite", 0x20, 0x20},
    {"beside a reader, ReadDenyNone", 0x20, 0x40},
    {"refused by a saver, ReadDenyWrite", 0x11, 0x20},
};

// Opens and closes the file `rounds` times; answers the opens that succeeded.
int OpenRounds(uint8_t mode, int rounds) {
  pc::RealDos dos("BENCH.EXE");
  int joined = 0;
  for (int i = 0; i < rounds; ++i) {
    pc::DosHandle handle = pc::kNoHandle;
    if (dos.Open("TRADER.DAT", mode, handle) == pc::dos_error::kOk) {
      ++joined;
      // timing only, in a scratch directory this run just made
      (void)dos.Close(handle);
    }
  }
  return joined;
}

// The fcntl calls in a `strace -c` summary; -1 when there is none.
long FcntlCalls(const std::string& summary_path) {
  std::ifstream in(summary_path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    std::string columns[6];
    int n = 0;
    while (words >> word && n < 6) columns[n++] = word;
    if (n >= 5 && columns[n - 1] == "fcntl") return std::atol(columns[3].c_str());
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--opens") == 0) {
    if (chdir(argv[2]) != 0) return 2;
    return OpenRounds(static_cast<uint8_t>(std::atoi(argv[3])), std::atoi(argv[4])) > 0 ? 0 : 1;
  }
  std::string dir = argc > 1 ? argv[1] : "";
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 2000;
  const std::string holder_dir = argc > 3 ? argv[3] : dir;
  bool made = false;
  if (dir.empty()) {
    dir = (fs::temp_directory_path() / "sharing-opens-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) return 1;
    made = true;
  }
  if (chdir(dir.c_str()) != 0) return 1;
  std::ofstream(dir + "/TRADER.DAT") << std::string(689 * 10, 't');
  const std::string self = fs::canonical("/proc/self/exe").string();
  const std::string summary = dir + "/strace-summary.txt";
  const auto hold = [&](pc::RealDos& holder, uint8_t mode, pc::DosHandle& held) {
    if (chdir(holder_dir.empty() ? dir.c_str() : holder_dir.c_str()) != 0) return false;
    const bool opened = holder.Open("TRADER.DAT", mode, held) == pc::dos_error::kOk;
    return chdir(dir.c_str()) == 0 && opened;
  };
  pc::RealDos holder("HOLDER.EXE");
  std::printf("%-36s %16s %12s\n", "case", "fcntl per open", "us per open");
  for (const Case& c : kCases) {
    pc::DosHandle held = pc::kNoHandle;
    if (c.held != kNone && !hold(holder, c.held, held)) return 1;
    const std::string command = "strace -f -qq -c -e trace=fcntl -o " + summary + " " + self +
                                " --opens " + dir + " " + std::to_string(c.wanted) + " " +
                                std::to_string(rounds) + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    const long calls = FcntlCalls(summary);
    const auto start = std::chrono::steady_clock::now();
    OpenRounds(c.wanted, rounds);
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count() /
        rounds;
    if (calls < 0 || (status != 0 && WEXITSTATUS(status) != 1)) {
      std::printf("%-36s %16s %12.1f\n", c.what, "(no strace)", us);
    } else {
      std::printf("%-36s %16.2f %12.1f\n", c.what, static_cast<double>(calls) / rounds, us);
    }
    // the holder lets go; nothing written
    if (held != pc::kNoHandle) (void)holder.Close(held);
  }
  fs::remove(summary);
  fs::remove(dir + "/TRADER.DAT");
  if (made) fs::remove_all(dir);
  return 0;
}
