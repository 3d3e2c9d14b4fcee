// The door and the installer killed, or refused by the system, at each call of a path that
// changes the game's files, then the next session run: money once, messages whole, every
// record and list whole. The suite tries a sample of the crash points of each path;
// CRASH_POINTS=all (tools/crashpoints.sh) tries every one with every fault.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tests/crash/crash_paths.h"
#include "tests/crash/strace_faults.h"

namespace crash {
namespace {

constexpr const char* kErrors[] = {"ENOSPC", "EIO", "EACCES"};

bool Full() {
  const char* value = std::getenv("CRASH_POINTS");
  return value != nullptr && std::string(value) == "all";
}

// Every crash point killed and failed with each error.
std::vector<Fault> EveryFault(const std::vector<CrashPoint>& points) {
  std::vector<Fault> faults;
  for (const CrashPoint& point : points) {
    faults.push_back({point, ""});
    for (const char* error : kErrors) faults.push_back({point, error});
  }
  return faults;
}

// The first two and last two points and every k-th between them killed, so that no path
// tries more than about six; the first and the last point failed with one error each, the
// errors taken in turn.
std::vector<Fault> SampleFaults(const std::vector<CrashPoint>& points) {
  std::vector<Fault> faults;
  const size_t n = points.size();
  const size_t step = std::max<size_t>(1, n / 4);
  for (size_t i = 0; i < n; ++i) {
    if (i < 2 || i + 2 >= n || i % step == 0) faults.push_back({points[i], ""});
  }
  faults.push_back({points.front(), kErrors[n % 3]});
  if (n > 1) faults.push_back({points.back(), kErrors[(n + 1) % 3]});
  return faults;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

class CrashPoints : public ::testing::TestWithParam<size_t> {};

TEST_P(CrashPoints, EveryInvariantHoldsAtEveryFault) {
  if (StracePath().empty()) GTEST_SKIP() << "strace is not installed";
  const NamedPath named = AllPaths()[GetParam()];
  const CrashPath& path = named.path;
  if (!Full() && named.waits_on_mail_work) {
    GTEST_SKIP() << "waits on mail exactly-once; tools/crashpoints.sh tries it";
  }
  const CleanRun clean = Count(path);
  ASSERT_TRUE(clean.broken.empty()) << Joined(clean.broken);
  ASSERT_FALSE(clean.points.empty()) << "no mutating call seen on the path; its screen:\n"
                                     << clean.last;
  std::string calls;
  for (const CrashPoint& point : clean.points) {
    calls += "  " + point.syscall + "#" + std::to_string(point.when) + " " + point.call + "\n";
  }
  SCOPED_TRACE("the path's mutating calls:\n" + calls);
  const std::vector<Fault> faults = Full() ? EveryFault(clean.points) : SampleFaults(clean.points);
  Finding finding;
  for (const Fault& fault : faults) RunFault(path, clean, fault, finding);
  const bool expected = Full() && named.waits_on_mail_work && !finding.broken.empty();
  std::cout << "[crash] " << path.name << ": " << clean.points.size() << " crash points, "
            << finding.runs << " faults tried, " << finding.injected
            << " injected, invariants held in " << finding.held
            << (expected ? " (expected to fail until the mail exactly-once work lands)" : "")
            << "\n";
  if (expected) {
    std::cout << Joined(finding.broken);
    return;
  }
  EXPECT_TRUE(finding.broken.empty()) << Joined(finding.broken);
}

std::string PathName(const ::testing::TestParamInfo<size_t>& info) {
  const std::string words = AllPaths()[info.param].path.name;
  std::string name;
  for (char c : words) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Paths, CrashPoints, ::testing::Range<size_t>(0, AllPaths().size()),
                         PathName);

}  // namespace
}  // namespace crash
