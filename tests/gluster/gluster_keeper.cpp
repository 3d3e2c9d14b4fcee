#include "tests/gluster/gluster_keeper.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace gluster {

bool Alive(pid_t child) {
  return ::waitpid(child, nullptr, WNOHANG) == 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// Bricks find glusterd on its default port whatever it listens on, so it must be this one: the
// keeper gives itself a network of its own, where nobody else listens on it.
constexpr int kGlusterdPort = 24007;
constexpr int kBrickPorts[2] = {49400, 49499};
// The caches that would show one machine a renamed, deleted or rewritten file late.
constexpr const char* kCachesOff =
    "performance.quick-read off performance.stat-prefetch off performance.open-behind off "
    "performance.write-behind off performance.flush-behind off performance.io-cache off "
    "performance.read-ahead off performance.readdir-ahead off performance.nl-cache off";
constexpr const char* kMountOptions =
    "attribute-timeout=0,entry-timeout=0,negative-timeout=0,direct-io-mode=enable";

bool Executable(const char* name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/", "/bin/"}) {
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// The first IPv4 address of the host name, or "" when it has none.
std::string AddressOf(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return "";
  char text[INET_ADDRSTRLEN] = {};
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  ::inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
  ::freeaddrinfo(found);
  return text;
}

// A network namespace of the keeper's own with its loopback up: glusterd, the brick and the two
// mount clients talk there, beside any other copy of the suite (or a real glusterd) on this
// machine, and the namespace goes with the last of them.
bool OwnNetwork() {
  if (::unshare(CLONE_NEWNET) != 0) return false;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
  up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  ::close(fd);
  return up;
}

}  // namespace

std::string Missing(std::string& host, std::string& address) {
  if (::geteuid() != 0) return "not root (mounting needs it)";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "no usable /dev/fuse";
  for (const char* tool : {"glusterd", "gluster", "mount.glusterfs"}) {
    if (!Executable(tool)) return std::string(tool) + " missing (glusterfs-server, -client)";
  }
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "no host name";
  host = name;
  address = AddressOf(host);
  if (address.rfind("127.", 0) != 0) return "host name " + host + " is not on loopback";
  return "";
}

namespace {

bool Run(const Plan& plan, const std::string& command) {
  const std::string line = command + " >>" + plan.Dir("log/commands.log").string() + " 2>&1";
  return std::system(line.c_str()) == 0;
}

std::string Tail(const fs::path& file, size_t lines) {
  std::ifstream in(file);
  std::vector<std::string> kept;
  for (std::string line; std::getline(in, line);) {
    kept.push_back(line);
    if (kept.size() > lines) kept.erase(kept.begin());
  }
  std::string text;
  for (const std::string& line : kept) text += "  " + line + "\n";
  return text;
}

void WriteGlusterdVolfile(const Plan& plan) {
  std::ofstream out(plan.Dir("glusterd.vol"));
  out << "volume management\n"
      << "  type mgmt/glusterd\n"
      << "  option working-directory " << plan.Dir("work").string() << "\n"
      << "  option run-directory " << plan.Dir("run").string() << "\n"
      << "  option logging-directory " << plan.Dir("log").string() << "\n"
      << "  option glusterd-sockfile " << plan.Dir("run/cli.socket").string() << "\n"
      << "  option transport-type socket\n"
      << "  option transport.address-family inet\n"
      << "  option transport.socket.bind-address " << plan.address << "\n"
      << "  option transport.socket.listen-port " << kGlusterdPort << "\n"
      << "  option base-port " << kBrickPorts[0] << "\n"
      << "  option max-port " << kBrickPorts[1] << "\n"
      << "  option ping-timeout 0\n"
      << "  option event-threads 1\n"
      << "end-volume\n";
}

pid_t StartGlusterd(const Plan& plan) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int log = ::open(plan.Dir("log/glusterd.out").c_str(), O_WRONLY | O_CREAT, 0644);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(log, 1);
    ::dup2(log, 2);
    const std::string volfile = plan.Dir("glusterd.vol").string();
    const std::string log_file = plan.Dir("log/glusterd.log").string();
    ::execlp("glusterd", "glusterd", "-N", "-f", volfile.c_str(), "-l", log_file.c_str(),
             "--log-level=WARNING", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Sets everything up; answers "" or the step that failed.
std::string SetUpVolume(const Plan& plan, pid_t& glusterd) {
  if (!OwnNetwork()) return "no network namespace of its own (unshare)";
  for (const char* dir : {"work", "run", "log", "brick", "a", "b"}) {
    fs::create_directories(plan.Dir(dir));
  }
  WriteGlusterdVolfile(plan);
  glusterd = StartGlusterd(plan);
  if (glusterd < 0) return "glusterd did not start";
  const auto give_up = Clock::now() + std::chrono::milliseconds(kStartWaitMs / 2);
  while (!Run(plan, plan.Cli() + "volume list")) {
    if (!Alive(glusterd)) return "glusterd ended";
    if (Clock::now() > give_up) return "glusterd did not answer";
    ::usleep(100000);
  }
  const std::string brick = plan.host + ":" + plan.Dir("brick").string();
  if (!Run(plan, plan.Cli() + "volume create " + plan.volume + " " + brick + " force")) {
    return "volume create failed";
  }
  if (!Run(plan, plan.Cli() + "volume set " + plan.volume + " " + kCachesOff)) {
    return "volume set failed";
  }
  if (!Run(plan, plan.Cli() + "volume start " + plan.volume)) return "volume start failed";
  for (const char* mount : {"a", "b"}) {
    const std::string options = std::string(kMountOptions) +
                                ",log-file=" + plan.Dir("log").string() + "/mount-" + mount +
                                ".log";
    if (!Run(plan, "mount -t glusterfs -o " + options + " " + plan.host + ":/" + plan.volume + " " +
                       plan.Dir(mount).string())) {
      return std::string("mount ") + mount + " failed";
    }
  }
  // What one machine writes the other reads.
  std::ofstream(plan.Dir("a") / "hello") << "hello";
  std::ifstream seen(plan.Dir("b") / "hello");
  std::string text;
  seen >> text;
  fs::remove(plan.Dir("a") / "hello");
  return text == "hello" ? "" : "the mounts do not show the same volume";
}

bool Mounted(const fs::path& dir) {
  std::ifstream mounts("/proc/self/mounts");
  const std::string wanted = " " + dir.string() + " ";
  for (std::string line; std::getline(mounts, line);) {
    if (line.find(wanted) != std::string::npos) return true;
  }
  return false;
}

// Ends a child within `ms`, politely first.
void EndChild(pid_t child, int ms) {
  if (child <= 0) return;
  ::kill(child, SIGTERM);
  for (int waited = 0; waited < ms && Alive(child); waited += 50) ::usleep(50000);
  if (Alive(child)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
  }
}

// The brick process that serves this volume, found through its pid file and its command line
// (so that a pid taken over by another process is never touched), and its control socket,
// which glusterd puts in the system's run directory whatever it is told.
struct Brick {
  pid_t pid = -1;
  std::string socket;
};

Brick FindBrick(const Plan& plan) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(plan.Dir("run/vols") / plan.volume, ignored)) {
    if (entry.path().extension() != ".pid") continue;
    pid_t pid = 0;
    std::ifstream(entry.path()) >> pid;
    std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
    Brick brick;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
      if (args[i] == "--brick-name" && args[i + 1] == plan.Dir("brick").string()) brick.pid = pid;
      if (args[i] == "-S") brick.socket = args[i + 1];
    }
    if (brick.pid > 0) return brick;
  }
  return Brick{};
}

void TearDownVolume(const Plan& plan, pid_t glusterd) {
  for (const char* mount : {"a", "b"}) {
    const fs::path dir = plan.Dir(mount);
    for (int tries = 0; tries < 20 && Mounted(dir); ++tries) {
      if (!Run(plan, "umount " + dir.string())) ::usleep(250000);
    }
    if (Mounted(dir)) Run(plan, "umount -l " + dir.string());
  }
  const Brick brick = FindBrick(plan);
  if (glusterd > 0 && Alive(glusterd)) {
    Run(plan, plan.Cli() + "volume stop " + plan.volume + " force");
  }
  EndChild(glusterd, 10000);
  // Stopping the volume ends the brick; one that outlived a failed stop is killed.
  if (brick.pid > 0 && FindBrick(plan).pid == brick.pid) ::kill(brick.pid, SIGKILL);
  if (!brick.socket.empty()) ::unlink(brick.socket.c_str());
  std::error_code ignored;
  fs::remove_all(plan.root, ignored);
}

}  // namespace

[[noreturn]] void Keep(const Plan& plan, int life, int report) {
  ::setsid();  // a signal to the test's process group does not cut the tear-down short
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGHUP, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ::setenv("PATH", ("/usr/sbin:/sbin:" + path).c_str(), 1);
  const auto start = Clock::now();
  pid_t glusterd = -1;
  const std::string failed = SetUpVolume(plan, glusterd);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::string text = failed.empty() ? "ready " + std::to_string(seconds)
                                    : "failed " + failed + "\nglusterd.log:\n" +
                                          Tail(plan.Dir("log/glusterd.log"), 15) + "commands:\n" +
                                          Tail(plan.Dir("log/commands.log"), 15);
  if (::write(report, text.data(), text.size()) < 0) text.clear();
  ::close(report);
  if (failed.empty()) {
    char byte = 0;
    ssize_t n = 0;
    while ((n = ::read(life, &byte, 1)) != 0 && !(n < 0 && errno != EINTR)) {
    }
  }
  TearDownVolume(plan, glusterd);
  ::_exit(0);
}

}  // namespace gluster
