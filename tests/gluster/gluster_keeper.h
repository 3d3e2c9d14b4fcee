// The keeper of the loopback GlusterFS of the two-mount tests: a process of its own that sets
// the volume up, reports, waits for the test process to go and then tears everything down.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace gluster {

namespace fs = std::filesystem;

constexpr int kStartWaitMs = 180000;  // generous: the machine may be loaded

// Everything the keeper needs, worked out before it starts.
struct Plan {
  fs::path root;
  std::string host;     // the brick's host: the machine's host name
  std::string address;  // the loopback address that name resolves to
  std::string volume;
  fs::path Dir(const char* name) const { return root / name; }
  std::string Cli() const {
    return "gluster --mode=script --glusterd-sock=" + Dir("run/cli.socket").string() +
           " --log-file=" + Dir("log/cli.log").string() + " ";
  }
};

// What keeps this machine from running Gluster, or "" when nothing does; finds the host name
// and its loopback address on the way.
std::string Missing(std::string& host, std::string& address);

// The keeper's whole life, in a child of the test process: sets up, writes "ready <seconds>"
// or "failed <why>" to `report` and closes it, waits for `life` to close (at once on a
// failure) and tears down.
[[noreturn]] void Keep(const Plan& plan, int life, int report);

// True while a child of this process has not ended.
bool Alive(pid_t child);

}  // namespace gluster
