#include "platform/halt.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace pc {

namespace {
std::vector<ExitProc>& Chain() {
  static std::vector<ExitProc> chain;
  return chain;
}
bool throws_for_tests = false;
volatile sig_atomic_t termination_requested = 0;
bool halting = false;
int halt_code = 0;

void OnTerminationSignal(int) {
  termination_requested = 1;
}
}  // namespace

void AddExitProc(ExitProc proc) {
  Chain().push_back(std::move(proc));
}

void Halt(int code) {
  halt_code = code;
  if (halting) {
    // Called from inside an exit procedure: the outer Halt carries on with the chain.
    throw Halted{code};
  }
  halting = true;
  auto& chain = Chain();
  while (!chain.empty()) {
    ExitProc proc = std::move(chain.back());
    chain.pop_back();
    try {
      proc();
    } catch (const Halted& inner) {
      halt_code = inner.code;
    }
  }
  halting = false;
  termination_requested = 0;
  if (throws_for_tests) throw Halted{halt_code};
  std::fflush(nullptr);
  std::exit(halt_code);
}

void SetHaltThrowsForTests(bool throws) {
  throws_for_tests = throws;
}

void ClearExitProcsForTests() {
  Chain().clear();
  halting = false;
  termination_requested = 0;
}

void InstallTerminationSignals() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

bool TerminationRequested() {
  return termination_requested != 0;
}

void RequestTerminationForTests() {
  termination_requested = 1;
}

void CheckTermination() {
  if (termination_requested && !halting) {
    termination_requested = 0;
    Halt(0);
  }
}

}  // namespace pc
