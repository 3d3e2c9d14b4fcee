// Ending a program: one Halt(code) runs the chain of exit procedures, each exactly once, newest
// first, then ends the process. The termination signals end the program through the same chain.
#pragma once

#include <functional>

namespace pc {

using ExitProc = std::function<void()>;

// Adds a procedure to the chain; the newest runs first.
void AddExitProc(ExitProc proc);

// Runs the chain and ends the program with the code. A Halt from inside an exit procedure
// carries on with the rest of the chain (the code becomes the new one); no procedure runs twice.
[[noreturn]] void Halt(int code);

// True while the chain of exit procedures runs.
bool Halting();

// Thrown by Halt instead of ending the process, once a test has asked for it.
struct Halted {
  int code = 0;
};
void SetHaltThrowsForTests(bool throws);
// Forgets the chain (tests start each case with none).
void ClearExitProcsForTests();

// SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM and SIGXCPU only set a flag; the
// program halts with code 0 at its next poll, so every way out saves. SIGPIPE and SIGXFSZ are
// ignored: a write to a caller who has gone, or past the file size limit, fails as an error.
void InstallTerminationSignals();
bool TerminationRequested();
void RequestTerminationForTests();
// Halts with code 0 if a termination signal has arrived. Called at the idle points.
void CheckTermination();

}  // namespace pc
