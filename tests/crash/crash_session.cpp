/*
 * Plays crash paths under strace, clean and with one fault, and judges the files they leave.
 * NewGame makes a sample game directory under the faulted parent, copies dockcfg in and runs the
 * path's setup. Count plays a path once without a fault, reads the mutating calls from strace's
 * log, and keeps the snapshot, screen and directory as the clean run. RunFault plays the same path
 * in a fresh directory with one fault, and checks the invariants against the clean snapshot moved
 * to the new directory. It then runs the next session without strace in the next parent and checks
 * again. SetGameParents sets the shared parents that NewGame and PlayNext read.
 */
#include "tests/crash/crash_session.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "tests/support/temp_dir.h"

namespace crash {

namespace fs = std::filesystem;
using testing_support::Terminal;
using Clock = std::chrono::steady_clock;

namespace {

// The executables are left out of snapshots, so only game files are compared.
constexpr const char* kPrograms[] = {"docklog", "dockcfg"};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A failure the program told of, in its words or the system's.
bool ShowsError(const std::string& screen) {
  const std::string text = Lower(screen);
  // The words are matched in lower case, since Lower folds the whole screen first.
  for (const char* word : {"error", "could not", "cannot", "not found", "halting"}) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

struct GameParents {
  fs::path faulted;
  fs::path next;
};
// A function-local static shared by NewGame and PlayNext; only SetGameParents changes it.
GameParents& Parents() {
  static GameParents parents;
  return parents;
}

std::unique_ptr<e2e::SampleGameDir> NewGame(const CrashPath& path) {
  auto game = std::make_unique<e2e::SampleGameDir>(
      e2e::SampleGameOptions{.parent = Parents().faulted, .with_program = true});
  // Copied from the build directory so that the installer paths can run dockcfg from the game
  // directory.
  fs::copy_file(fs::path(TEST_BUILD_DIR) / "dockcfg", game->file("dockcfg"));
  path.setup(*game);
  return game;
}

std::vector<std::string> Environment(const fs::path& dir) {
  return {"PC_PROGRAM_DIR=" + dir.string()};
}

// The processes a process started, from /proc.
std::vector<pid_t> Children(pid_t pid) {
  // Reads the main thread's children list, so only direct children are found.
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> children;
  for (pid_t child = 0; in >> child;) children.push_back(child);
  return children;
}

// The program ends by itself after the play; one that still waits is hung up on. Under strace
// the hang-up goes to the program itself, so that strace sees it end and finishes its log.
// A write refused as by another node is tried again for the sharing limit of 10 seconds.
void End(Terminal& terminal) {
  if (terminal.WaitExit(12000) != -1) return;
  const std::vector<pid_t> traced = Children(terminal.pid());
  if (traced.empty()) terminal.HangUp();
  for (const pid_t pid : traced) kill(pid, SIGHUP);
  // SIGHUP may leave a write waiting out the 10-second sharing limit; if it still has not ended,
  // the children are killed outright and given 5 seconds.
  if (terminal.WaitExit(10000) != -1) return;
  for (const pid_t pid : traced) kill(pid, SIGKILL);
  terminal.WaitExit(5000);
}

// The DOS form of a directory, as the installer writes it: upper case, backslashes.
std::string DosForm(const std::string& dir) {
  // Same form as Moved needs: "/tmp/a" becomes "C:\TMP\A\".
  std::string path = "C:" + dir + "\\";
  for (char& c : path) c = c == '/' ? '\\' : static_cast<char>(std::toupper(c));
  return path;
}

// What a clean run in one directory left, as it would stand in another: the files that name
// their directory (an IGM list's entry, DOCKLOG.DAT) name the other.
Files Moved(Files files, const std::string& from, const std::string& to) {
  // Every file is rewritten, first in DOS form and then in plain form, so "C:\TMP\A\" becomes
  // "C:\TMP\B\" and "/tmp/a" becomes "/tmp/b".
  for (auto& [name, bytes] : files) {
    for (const auto& [old_text, new_text] :
         {std::pair{DosForm(from), DosForm(to)}, std::pair{from, to}}) {
      for (size_t at = bytes.find(old_text); at != std::string::npos;
           at = bytes.find(old_text, at + new_text.size())) {
        bytes.replace(at, old_text.size(), new_text);
      }
    }
  }
  return files;
}

std::string Everything(const Terminal& terminal) {
  return terminal.Screen() + "\n" + terminal.received();
}

// Runs the path under strace, with the fault when there is one; answers what was seen and
// strace's log.
Seen PlayTraced(const CrashPath& path, const e2e::SampleGameDir& game, const Fault* fault,
                const fs::path& log) {
  std::vector<fs::path> watched;
  for (const std::string& name : path.watched) watched.push_back(game.file(name));
  // The terminal runs strace itself in the game directory, passing the watched paths, the log, the
  // fault and the path's program and arguments.
  Terminal terminal(StracePath(), game.path(),
                    StraceArguments(watched, log, fault, game.file(path.program), path.arguments),
                    Environment(game.path()));
  Seen seen = path.play(terminal, game);
  End(terminal);
  // Seen.screen keeps everything received, for finding claims and error words; last holds only the
  // 25 rows shown at the end.
  seen.screen = Everything(terminal);
  seen.last = Shown(terminal);
  return seen;
}

void PlayNext(const CrashPath& path, const e2e::SampleGameDir& game) {
  // With no next parent, the next session runs in the faulted game's own directory; otherwise it
  // runs at the same relative path under the next parent, without strace.
  const fs::path dir =
      Parents().next.empty() ? fs::path(game.path()) : Parents().next / game.relative();
  Terminal terminal(dir / path.program, dir, path.arguments, Environment(dir));
  path.next(terminal, game);
  End(terminal);
}

}  // namespace

void SetGameParents(const fs::path& faulted, const fs::path& next) {
  Parents() = {faulted, next};
}

Files Snapshot(const e2e::SampleGameDir& game) {
  Files files;
  for (const auto& entry : fs::recursive_directory_iterator(game.path())) {
    if (!entry.is_regular_file()) continue;
    // Keys are relative paths with forward slashes, such as "MAIL/MAIL1.DAT", the same form as the
    // paths' watched names.
    const std::string name = fs::relative(entry.path(), game.path()).generic_string();
    if (std::find(std::begin(kPrograms), std::end(kPrograms), name) != std::end(kPrograms))
      continue;
    files[name] = ReadAll(entry.path());
  }
  return files;
}

std::string Content(const Files& files, const std::string& name) {
  const auto found = files.find(name);
  return found == files.end() ? std::string() : found->second;
}

bool Has(const Files& files, const std::string& name) {
  return files.count(name) != 0;
}

std::string Shown(const Terminal& terminal) {
  std::string text;
  // Rows 1 to 25, each ended by a newline.
  for (int row = 1; row <= 25; ++row) text += terminal.Row(row) + "\n";
  return text;
}

bool Ended(Terminal& terminal) {
  // WaitExit(0) only polls, so this never blocks.
  return terminal.closed() || terminal.WaitExit(0) != -1;
}

bool Await(Terminal& terminal, const std::string& text, int ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  // Looks every 20 ms until the deadline, and stops early if the program has ended.
  while (Clock::now() < end) {
    if (Shown(terminal).find(text) != std::string::npos) return true;
    if (Ended(terminal)) break;
    terminal.Pump(20);
  }
  // One more pump and look, so that text arriving just before the end or the deadline still
  // counts.
  terminal.Pump(20);
  return Shown(terminal).find(text) != std::string::npos;
}

void PlaySteps(Terminal& terminal, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    // Each step has 6 seconds and tries every alternative text in turn. If no alternative shows,
    // or typing fails, the rest of the script is skipped.
    const auto end = Clock::now() + std::chrono::milliseconds(6000);
    bool found = false;
    while (!found && Clock::now() < end) {
      for (const std::string& text : step.any) {
        if (Await(terminal, text, 20)) found = true;
      }
      if (Ended(terminal)) break;
    }
    if (!found || !terminal.Type(step.keys)) return;
  }
}

CleanRun Count(const CrashPath& path) {
  CleanRun clean;
  const auto game = NewGame(path);
  clean.before = Snapshot(*game);
  const testing_support::TempDir logs("crash-log");
  const fs::path log = fs::path(logs.path()) / "strace.log";
  const Seen seen = PlayTraced(path, *game, nullptr, log);
  clean.points = MutatingCalls(ReadAll(log));
  clean.last = seen.last;
  clean.done = Snapshot(*game);
  clean.dir = game->path();
  // The clean snapshot is passed as both the expected and the current files, so done and check
  // judge the clean run against itself.
  if (!path.done(clean.before, clean.done, clean.done, seen)) {
    clean.broken.push_back("a run without a fault did not do the work; its screen:\n" + seen.last);
  }
  path.check(clean.before, clean.done, clean.done, seen, false, clean.broken);
  return clean;
}

void RunFault(const CrashPath& path, const CleanRun& clean, const Fault& fault, Finding& finding) {
  const auto game = NewGame(path);
  const Files before = Snapshot(*game);
  // The clean run's result rewritten for this directory becomes the expected files.
  const Files expected = Moved(clean.done, clean.dir, game->path());
  const testing_support::TempDir logs("crash-log");
  const fs::path log = fs::path(logs.path()) / "strace.log";
  const Seen seen = PlayTraced(path, *game, &fault, log);
  const bool injected = Injected(ReadAll(log));
  std::vector<std::string> broken;
  const Files after = Snapshot(*game);
  // The first check is made part way (final false), before the next session has had a chance to
  // finish the work.
  path.check(before, expected, after, seen, false, broken);
  const bool done = path.done(before, expected, after, seen);
  if (!path.claim.empty() && seen.screen.find(path.claim) != std::string::npos && !done) {
    broken.push_back("\"" + path.claim + "\" was shown for work not done");
  }
  // Unless the fault kills the program, an injected error that left the work undone must show an
  // error word on the screen.
  if (!fault.kills() && injected && !done && !ShowsError(seen.screen)) {
    broken.push_back("the error was not reported");
  }
  PlayNext(path, *game);
  const Files final_files = Snapshot(*game);
  path.check(before, expected, final_files, seen, true, broken);
  if (path.done_after_next && !path.done(before, expected, final_files, seen)) {
    broken.push_back("not done after the next session");
  }
  ++finding.runs;
  if (injected) ++finding.injected;
  if (broken.empty()) ++finding.held;
  for (const std::string& what : broken) finding.broken.push_back(fault.Text() + ": " + what);
  // CRASH_SHOW=1: the screen of each faulted run that broke an invariant, to see why.
  if (!broken.empty() && std::getenv("CRASH_SHOW") != nullptr) {
    finding.broken.push_back("the screen after " + fault.Text() + ":\n" + seen.last);
  }
}

namespace {
// SampleFaults rotates through these errors by the number of points.
constexpr const char* kErrors[] = {"ENOSPC", "EIO", "EACCES"};
}  // namespace

bool FullRun() {
  const char* value = std::getenv("CRASH_POINTS");
  return value != nullptr && std::string(value) == "all";
}

std::vector<Fault> EveryFault(const std::vector<CrashPoint>& points, bool errors) {
  std::vector<Fault> faults;
  for (const CrashPoint& point : points) {
    // An empty error is the kill fault; each point gets one, plus one per error when errors is
    // set.
    faults.push_back({point, ""});
    if (!errors) continue;
    for (const char* error : kErrors) faults.push_back({point, error});
  }
  return faults;
}

std::vector<Fault> SampleFaults(const std::vector<CrashPoint>& points) {
  std::vector<Fault> faults;
  const size_t n = points.size();
  // The step is at least 1 so that the modulo is defined when there are fewer than 4 points.
  const size_t step = std::max<size_t>(1, n / 4);
  for (size_t i = 0; i < n; ++i) {
    // Keeps the first two, the last two and every step-th point. With 10 points the step is 2,
    // giving indices 0, 1, 2, 4, 6, 8 and 9.
    if (i < 2 || i + 2 >= n || i % step == 0) faults.push_back({points[i], ""});
  }
  // The errors are rotated by n: with 10 points the first point gets EIO and the last gets EACCES.
  faults.push_back({points.front(), kErrors[n % 3]});
  if (n > 1) faults.push_back({points.back(), kErrors[(n + 1) % 3]});
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

void Report(const std::string& name, size_t points, const Finding& finding, bool expected) {
  // An expected failure is printed instead of failing the test, and only when something actually
  // broke.
  expected = expected && !finding.broken.empty();
  std::string broken;
  for (const std::string& line : finding.broken) broken += "  " + line + "\n";
  std::cout << "[crash] " << name << ": " << points << " crash points, " << finding.runs
            << " faults tried, " << finding.injected << " injected, invariants held in "
            << finding.held
            << (expected ? " (expected to fail until the mail exactly-once work lands)" : "")
            << "\n";
  if (expected) {
    std::cout << broken;
    return;
  }
  EXPECT_TRUE(finding.broken.empty()) << broken;
}

}  // namespace crash
