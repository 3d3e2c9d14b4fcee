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
#include "tests/crash/replies_at_once.h"
#include "tests/crash/strace_faults.h"
#include "tests/support/temp_dir.h"

namespace crash {
namespace {

class CrashPoints : public ::testing::TestWithParam<size_t> {};

TEST_P(CrashPoints, EveryInvariantHoldsAtEveryFault) {
  if (StracePath().empty()) GTEST_SKIP() << "strace is not installed or may not trace here";
  const NamedPath named = AllPaths()[GetParam()];
  const CrashPath& path = named.path;
  if (!FullRun() && named.full_only) GTEST_SKIP() << "tools/crashpoints.sh tries it";
  const CleanRun clean = Count(path);
  ASSERT_TRUE(clean.broken.empty()) << Joined(clean.broken);
  ASSERT_FALSE(clean.points.empty()) << "no mutating call seen on the path; its screen:\n"
                                     << clean.last;
  std::string calls;
  for (const CrashPoint& point : clean.points) {
    calls += "  " + point.syscall + "#" + std::to_string(point.when) + " " + point.call + "\n";
  }
  SCOPED_TRACE("the path's mutating calls:\n" + calls);
  if (std::getenv("CRASH_SHOW") != nullptr) std::cout << path.name << ":\n" << calls;
  const std::vector<Fault> faults =
      FullRun() ? EveryFault(clean.points) : SampleFaults(clean.points);
  Finding finding;
  for (const Fault& fault : faults) RunFault(path, clean, fault, finding);
  Report(path.name, clean.points.size(), finding, false);
}

TEST(RepliesAtOnce, BothWholeOnceOrReportedNotDelivered) {
  if (StracePath().empty()) GTEST_SKIP() << "strace is not installed or may not trace here";
  const testing_support::TempDir parent("crash-replies");
  const RepliesAtOnce result = ReplyFromTwoNodesAtOnce(parent.path(), parent.path(), 5000);
  Finding finding{.runs = 1, .injected = 1, .held = result.broken.empty() ? 1 : 0, .broken = {}};
  for (const std::string& what : result.broken) finding.broken.push_back("stall 5 s: " + what);
  if (std::getenv("CRASH_SHOW") != nullptr) {
    finding.broken.push_back("MAIL3.DAT:\n" + result.mail + "\nthe screens:\n" + result.screens);
  }
  Report("two replies at once, one appender stalled", 1, finding, false);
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
