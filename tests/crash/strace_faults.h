// The real programs under strace: one run that lists the calls of a path that change the game's
// files, and runs that stop the program at one of those calls, by SIGKILL or by an error the
// call returns, without a change to the program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace crash {

// The system calls that change a file: its bytes, its length, its name or its existence.
// An openat changes something only when it creates or empties the file.
inline constexpr const char* kMutatingCalls =
    "write,pwrite64,writev,pwritev,rename,renameat,renameat2,unlink,unlinkat,ftruncate,openat,"
    "link,linkat,"
    "creat";

// One mutating call of a path: the nth call of that name among those on the watched files.
struct CrashPoint {
  std::string syscall;  // "write"
  int when = 0;         // 1-based, as strace's when= counts
  std::string call;     // the call as strace shows it, for the report
};

// What is done to the program at a crash point: killed as the call starts, or the call (and
// every later one of its name on the watched files) fails with an error.
struct Fault {
  CrashPoint point;
  std::string error;  // "" kills; otherwise "ENOSPC", "EIO", "EACCES"
  bool kills() const { return error.empty(); }
  std::string Text() const;
};

// strace's command line for a run of program with its arguments: every call on the watched
// files logged to log, and the fault injected when there is one.
std::vector<std::string> StraceArguments(const std::vector<std::filesystem::path>& watched,
                                         const std::filesystem::path& log, const Fault* fault,
                                         const std::filesystem::path& program,
                                         const std::vector<std::string>& arguments);

// The mutating calls that a log of StraceArguments holds, in their order.
std::vector<CrashPoint> MutatingCalls(const std::string& log);

// Whether the log shows the fault as done: the call was made and strace injected into it.
bool Injected(const std::string& log);

// strace itself, or empty when it is not installed or may not trace here.
std::filesystem::path StracePath();

}  // namespace crash
