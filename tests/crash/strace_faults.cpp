/*
 * Builds strace command lines that log the mutating calls on the game's files, and optionally kill
 * the program at one of them or make it fail with an error. A clean run's log goes through
 * MutatingCalls to become numbered crash points, each of which can then become a Fault passed back
 * to StraceArguments; Injected tells from the faulted run's log whether the fault was reached.
 */
#include "tests/crash/strace_faults.h"

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>

namespace crash {

namespace fs = std::filesystem;

std::string Fault::Text() const {
  // E.g. "write#3 KILL" or "write#3 ENOSPC".
  return point.syscall + "#" + std::to_string(point.when) + " " + (kills() ? "KILL" : error);
}

std::vector<std::string> StraceArguments(const std::vector<fs::path>& watched, const fs::path& log,
                                         const Fault* fault, const fs::path& program,
                                         const std::vector<std::string>& arguments) {
  std::vector<std::string> args = {"-f",         "-qq", "-o",
                                   log.string(), "-e",  std::string("trace=") + kMutatingCalls};
  if (fault != nullptr) {
    // A kill comes as the call starts, so that it is never made; an error stays, as a full disk
    // or a read-only file does, for every later call of the name.
    const std::string what = fault->kills() ? "signal=KILL" : "error=" + fault->error;
    // E.g. when=3 for a kill, when=3+ for an error, so the error hits the third call of the name
    // and every later one.
    const std::string when = std::to_string(fault->point.when) + (fault->kills() ? "" : "+");
    args.push_back("-e");
    args.push_back("inject=" + fault->point.syscall + ":" + what + ":when=" + when);
  }
  // With -P strace reports only calls on these paths, which is what makes the counts match those
  // of a faulted run.
  for (const fs::path& path : watched) {
    args.push_back("-P");
    args.push_back(path.string());
  }
  args.push_back("--");
  args.push_back(program.string());
  args.insert(args.end(), arguments.begin(), arguments.end());
  return args;
}

std::vector<CrashPoint> MutatingCalls(const std::string& log) {
  std::vector<CrashPoint> points;
  std::map<std::string, int> counts;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    // "1234 write(4, ..." or "1234 write(4, ... <unfinished ...>"; a resumed call was counted
    // where it started.
    const size_t pid_end = line.find(' ');
    if (pid_end == std::string::npos) continue;
    const size_t name_at = line.find_first_not_of(' ', pid_end);
    if (name_at == std::string::npos) continue;
    const size_t open = line.find('(', name_at);
    if (open == std::string::npos) continue;
    const std::string name = line.substr(name_at, open - name_at);
    // Skips strace's "<... resumed>", "+++ exited" and "--- SIG" lines, so a call split in two is
    // counted once.
    if (name.empty() || name.find_first_of(" <+-") != std::string::npos) continue;
    // Counted before the openat filter, so an openat's number counts every openat in the log, as
    // strace's when= does.
    const int when = ++counts[name];
    const bool creates =
        line.find("O_CREAT") != std::string::npos || line.find("O_TRUNC") != std::string::npos;
    if (name == "openat" && !creates) continue;
    points.push_back({name, when, line.substr(name_at, 110)});
  }
  return points;
}

bool Injected(const std::string& log) {
  return log.find("(INJECTED") != std::string::npos ||
         log.find("killed by SIGKILL") != std::string::npos;
}

fs::path StracePath() {
  // Installed, and allowed to trace here (a container may forbid ptrace).
  static const fs::path found = [] {
    for (const char* candidate : {"/usr/bin/strace", "/bin/strace", "/usr/local/bin/strace"}) {
      if (access(candidate, X_OK) != 0) continue;
      const std::string probe =
          std::string(candidate) + " -f -qq -o /dev/null true >/dev/null 2>&1";
      return std::system(probe.c_str()) == 0 ? fs::path(candidate) : fs::path();
    }
    return fs::path();
  }();
  return found;
}

}  // namespace crash
