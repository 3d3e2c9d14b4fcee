// A path that writes the game's files, played by a caller (or the sysop) at a libvterm terminal,
// and what a run of it left: the files of the game directory and what the screen showed.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/crash/strace_faults.h"
#include "tests/e2e/sample_game_dir.h"
#include "tests/support/terminal.h"

namespace crash {

// Every file of a game directory by its name inside it ("MAIL/MAB1.DAT"), byte for byte; the
// programs themselves left out.
using Files = std::map<std::string, std::string>;
Files Snapshot(const e2e::SampleGameDir& game);
// A file's bytes, empty when it is not there.
std::string Content(const Files& files, const std::string& name);
bool Has(const Files& files, const std::string& name);

// What a run showed: everything the screen held, and what the player's play counted (the
// Space Bucks the dice moved).
struct Seen {
  std::string screen;
  std::string last;  // the rows shown at the end
  int delta = 0;
};

// Whether the program has ended (its line may stay open a while after).
bool Ended(testing_support::Terminal& terminal);
// Waits for text on the rows now shown; false at once when the program has ended without it.
bool Await(testing_support::Terminal& terminal, const std::string& text, int ms = 6000);
// The rows now shown, one after another.
std::string Shown(const testing_support::Terminal& terminal);

// A pause for one of the texts, then keys typed.
struct Step {
  std::vector<std::string> any;
  std::string keys;
};
// Plays the steps until one finds none of its texts (the program ended, or said something else).
void PlaySteps(testing_support::Terminal& terminal, const std::vector<Step>& steps);

struct CrashPath {
  std::string name;
  std::string program = "docklog";
  std::vector<std::string> arguments = {"1", "/L"};
  // The game's files as the path finds them.
  std::function<void(const e2e::SampleGameDir&)> setup;
  // The files whose calls are counted and faulted, by their names in the game directory.
  std::vector<std::string> watched;
  std::function<Seen(testing_support::Terminal&, const e2e::SampleGameDir&)> play;
  // The next session, run plainly after the faulted one.
  std::function<void(testing_support::Terminal&, const e2e::SampleGameDir&)> next;
  // The invariants: each broken one adds a line to broken. `done` is what a run without a fault
  // left; `final` is true after the next session.
  std::function<void(const Files& before, const Files& done, const Files& now, const Seen& seen,
                     bool final, std::vector<std::string>& broken)>
      check;
  // Whether the path's work is all in the files: the change of a run without a fault.
  std::function<bool(const Files& before, const Files& done, const Files& now, const Seen& seen)>
      done;
  // Whether the work must be done after the next session whatever happened before.
  bool done_after_next = false;
  // A text on the screen that says the work is done.
  std::string claim;
};

struct Finding {
  int runs = 0;                     // crash points and faults tried
  int injected = 0;                 // of them, faults that strace did inject (the call was reached)
  int held = 0;                     // of them, runs whose every invariant held
  std::vector<std::string> broken;  // "write#3 KILL: the money twice"
};

// Where the game directories are made, and the path through which the next session reaches
// the same directory (another mount of the volume, standing for another machine). The system's
// temporary directory, and the same path, unless set.
void SetGameParents(const std::filesystem::path& faulted, const std::filesystem::path& next);

// Runs the path once without a fault: its mutating calls, and the files it leaves.
struct CleanRun {
  std::vector<CrashPoint> points;
  Files before;
  Files done;
  std::vector<std::string> broken;
  std::string last;  // the rows shown at its end
  std::string dir;   // the game directory it ran in
};
CleanRun Count(const CrashPath& path);

// Runs the path with the fault, then the next session, and checks the invariants after both.
void RunFault(const CrashPath& path, const CleanRun& clean, const Fault& fault, Finding& finding);

// CRASH_POINTS=all: every crash point with every fault, not a sample.
bool FullRun();
// Every crash point killed and, unless only kills are asked for, failed with each error.
std::vector<Fault> EveryFault(const std::vector<CrashPoint>& points, bool errors = true);
// A sample for the suite: the first two and last two points and every k-th between them killed,
// no more than about six; the first and the last failed with one error each, taken in turn.
std::vector<Fault> SampleFaults(const std::vector<CrashPoint>& points);
// Lines for a failure message, each indented.
std::string Joined(const std::vector<std::string>& lines);
// One line of figures for a path, "[crash] name: ...", and its broken invariants. A path whose
// faults wait on work not yet landed is told as expected to fail and does not fail the test.
void Report(const std::string& name, size_t points, const Finding& finding, bool expected);

}  // namespace crash
