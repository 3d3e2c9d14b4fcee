/*
 * Runs the exit procedures newest first and then ends the process, or throws Halted when tests ask
 * for it. A Halt called from inside a procedure throws Halted; the outer loop catches it, takes
 * its code and goes on with the rest of the chain. A termination signal only sets a flag, which
 * CheckTermination turns into Halt(0) at the idle points.
 */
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

constexpr int kTerminationSignals[] = {SIGHUP,  SIGTERM, SIGINT,  SIGQUIT,
                                       SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU};

// Only sets the flag, so the handler does nothing that is unsafe inside a signal handler.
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
    // Taken off the chain before it runs, so a nested Halt that unwinds out of it cannot lead to
    // it running again.
    ExitProc proc = std::move(chain.back());
    chain.pop_back();
    try {
      proc();
    } catch (const Halted& inner) {
      halt_code = inner.code;
    }
  }
  halting = false;
  // A signal that came while the chain ran does not start a second Halt.
  termination_requested = 0;
  if (throws_for_tests) throw Halted{halt_code};
  std::fflush(nullptr);
  std::exit(halt_code);
}

bool Halting() {
  return halting;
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
  for (int signal_number : kTerminationSignals) {
    // SIGINT and SIGQUIT ignored by whoever started us (a background job) stay ignored.
    struct sigaction current {};
    sigaction(signal_number, nullptr, &current);
    const bool keyboard_signal = signal_number == SIGINT || signal_number == SIGQUIT;
    if (keyboard_signal && current.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

bool TerminationRequested() {
  return termination_requested != 0;
}

void RequestTerminationForTests() {
  termination_requested = 1;
}

void CheckTermination() {
  // While the chain runs, a Halt here would only throw Halted into the procedure that polled.
  if (termination_requested && !halting) {
    termination_requested = 0;
    Halt(0);
  }
}

}  // namespace pc
