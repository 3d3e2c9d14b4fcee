// What doors waiting at the menu cost the machine. One door, side by side over the same seconds
// with DOSBox running a 13-byte DOS program that polls INT 21h function 0Bh for a key (target: at
// most 0.05 % of a core, at least 150 times less than DOSBox); then 32 doors on one game
// directory, their processor time together and the resident memory of one.
//   bench_idle_menu [seconds, 60] [nodes, 32]
// DOSBox (Debian's dosbox) runs headless; without dosbox or nasm the door's figures come alone.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "door_process.h"

using namespace bench;

namespace {

// Waits for a key with INT 21h 0Bh in a loop, reads it and ends: 13 bytes.
constexpr const char* kPollingProgram = R"(org 100h
again:  mov ah, 0Bh     ; key waiting?
        int 21h
        test al, al
        jz again
        mov ah, 08h     ; read it
        int 21h
        ret
)";

std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const fs::path candidate = fs::path(dirs.substr(at, end - at)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return "";
}

// DOSBox with the polling program, headless and silent, its home in the scratch directory.
class Dosbox {
 public:
  static std::unique_ptr<Dosbox> Start(const fs::path& scratch) {
    const std::string dosbox = FindProgram("dosbox");
    const std::string nasm = FindProgram("nasm");
    if (dosbox.empty() || nasm.empty()) {
      std::printf("DOSBox: %s not found (apt-get install dosbox nasm); the door's figure alone\n",
                  dosbox.empty() ? "dosbox" : "nasm");
      return nullptr;
    }
    const fs::path dir = scratch / "dos";
    fs::create_directories(dir);
    std::ofstream(dir / "poll.asm") << kPollingProgram;
    const std::string assemble =
        nasm + " -f bin -o " + (dir / "POLL.COM").string() + " " + (dir / "poll.asm").string();
    if (std::system(assemble.c_str()) != 0 || fs::file_size(dir / "POLL.COM") != 13) {
      std::printf("DOSBox: the polling program did not assemble to 13 bytes\n");
      return nullptr;
    }
    std::ofstream(dir / "dosbox.conf")
        << "[sdl]\nfullscreen=false\noutput=surface\n"
        << "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
        << "[autoexec]\nmount c " << dir.string() << "\nc:\nPOLL.COM\nexit\n";
    auto box = std::unique_ptr<Dosbox>(new Dosbox);
    box->pid_ = fork();
    if (box->pid_ == 0) {
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      setenv("SDL_VIDEODRIVER", "dummy", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      setenv("HOME", dir.c_str(), 1);
      const std::string conf = (dir / "dosbox.conf").string();
      execl(dosbox.c_str(), "dosbox", "-conf", conf.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return box;
  }
  ~Dosbox() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  Dosbox() = default;
  pid_t pid_ = -1;
};

double Percent(double cpu_s, double wall_s) {
  return 100.0 * cpu_s / wall_s;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int nodes = argc > 2 ? std::atoi(argv[2]) : 32;
  const Game game(200, 255, nodes);

  // One door beside DOSBox.
  {
    Door door(game.path());
    if (!door.AtMenu()) return 1;
    const std::unique_ptr<Dosbox> dosbox = Dosbox::Start(game.root());
    sleep(3);  // DOSBox starts up and the program begins to poll
    const double door_before = ProcessorSeconds(door.pid);
    const long sleeps_before = Sleeps(door.pid);
    const double box_before = dosbox ? ProcessorSeconds(dosbox->pid()) : 0.0;
    const auto wall_before = Clock::now();
    sleep(static_cast<unsigned>(seconds));
    const double door_cpu = ProcessorSeconds(door.pid) - door_before;
    const long door_sleeps = Sleeps(door.pid) - sleeps_before;
    const double box_cpu = dosbox ? ProcessorSeconds(dosbox->pid()) - box_before : 0.0;
    const double wall = Ms(Clock::now() - wall_before) / 1000.0;
    std::printf("one door idle at the menu for %.1f s\n", wall);
    std::printf(
        "  door     %.4f s = %.4f %% of one core  (target <= 0.05 %%), %.1f wakes a second\n",
        door_cpu, Percent(door_cpu, wall), static_cast<double>(door_sleeps) / wall);
    if (dosbox) {
      std::printf("  DOSBox   %.4f s = %.4f %% of one core, polling INT 21h 0Bh\n", box_cpu,
                  Percent(box_cpu, wall));
      std::printf("  DOSBox / door = %.0f  (target >= 150)\n", box_cpu / door_cpu);
    }
  }

  // Many doors on one game directory.
  {
    std::vector<std::unique_ptr<Door>> doors;
    for (int node = 1; node <= nodes; ++node) {
      doors.push_back(std::make_unique<Door>(game.path(), node));
    }
    for (auto& door : doors) {
      if (!door->AtMenu()) {
        std::fprintf(stderr, "a node did not reach its menu\n");
        return 1;
      }
    }
    sleep(1);
    std::vector<double> before;
    for (auto& door : doors) before.push_back(ProcessorSeconds(door->pid));
    const auto wall_before = Clock::now();
    sleep(static_cast<unsigned>(seconds));
    double total = 0.0;
    for (size_t i = 0; i < doors.size(); ++i) total += ProcessorSeconds(doors[i]->pid) - before[i];
    const double wall = Ms(Clock::now() - wall_before) / 1000.0;
    std::printf("%d doors idle at the menu on one game directory for %.1f s\n", nodes, wall);
    std::printf("  together %.4f s = %.4f %% of one core\n", total, Percent(total, wall));
    std::printf("  resident memory of one door %ld kB\n", RssKb(doors.front()->pid));
  }
  return 0;
}
