// What a running process uses, as the kernel counts it: processor time and memory.
#pragma once

#include <sys/types.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace testing_support {

// Processor time the process has had so far, in seconds (the scheduler's own count).
inline double ProcessorSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

// A number of /proc/<pid>/status ("VmHWM" in kB, "voluntary_ctxt_switches"); 0 when the
// process has gone.
inline long StatusNumber(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return 0;
}

}  // namespace testing_support
