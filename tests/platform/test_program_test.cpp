// The test programs' own main (tests/support/test_main.cpp): a test in which the program ends
// fails, and a test program that ends before all its tests ran fails whatever code it ended with.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProbeRun {
  int exit_code = -1;
  std::string output;
};

// Runs this test program again with only its probe test, which ends the program the given way.
ProbeRun RunProbe(const std::string& how) {
  std::vector<std::string> env_text{"DOCKLOG_HARNESS_PROBE=" + how};
  for (char** var = environ; *var != nullptr; ++var) {
    if (std::string(*var).rfind("DOCKLOG_HARNESS_PROBE=", 0) != 0) env_text.emplace_back(*var);
  }
  std::vector<char*> env;
  for (std::string& var : env_text) env.push_back(var.data());
  env.push_back(nullptr);
  std::string filter = "--gtest_filter=HarnessProbe.EndsTheProgram";
  std::string name = "probe";
  char* argv[] = {name.data(), filter.data(), nullptr};

  ProbeRun run;
  int out[2];
  if (::pipe(out) != 0) return run;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(out[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execve("/proc/self/exe", argv, env.data());
    ::_exit(127);
  }
  ::close(out[1]);
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
    run.output.append(buffer, got);
  ::close(out[0]);
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  }
  return run;
}

TEST(TestProgram, AHaltInATestFailsItAndSaysSo) {
  const ProbeRun run = RunProbe("halt");
  EXPECT_EQ(run.exit_code, 1) << run.output;
  EXPECT_NE(run.output.find("[  FAILED  ] HarnessProbe.EndsTheProgram"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("The program ended (Halt(0)) where the test did not expect it"),
            std::string::npos)
      << run.output;
}

TEST(TestProgram, AnExitBeforeAllTestsRanFailsTheProgram) {
  const ProbeRun run = RunProbe("exit");
  EXPECT_NE(run.exit_code, 0) << run.output;
  EXPECT_NE(run.exit_code, -1) << run.output;
  EXPECT_NE(run.output.find("ended during HarnessProbe.EndsTheProgram, before all tests had run"),
            std::string::npos)
      << run.output;
}

}  // namespace
