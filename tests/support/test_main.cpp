// The main of every test program. In every test a halt throws (pc::Halted) instead of ending the
// process, so a test in which the program ends fails unless it says it expects the end
// (testing_support::HaltCode). And a test program that ends before all its tests have run fails,
// whatever code it ended with: a pass is never counted for tests that never ran.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "platform/halt.h"

namespace {

// The exit code of a test program that ended early.
constexpr int kEndedEarly = 86;

pid_t main_process = 0;
bool all_tests_ran = false;
std::string test_running = "no test";

// Runs when the process ends through exit(): before all tests ran, that is a failure. Children a
// test forked end as they like.
void FailAnEarlyEnd() {
  if (all_tests_ran || ::getpid() != main_process) return;
  std::fflush(nullptr);
  std::fprintf(stderr, "\nThe test program ended during %s, before all tests had run: a failure.\n",
               test_running.c_str());
  std::fflush(stderr);
  ::_exit(kEndedEarly);
}

// The halt being handled, if the exception being handled is one.
const pc::Halted* HaltBeingHandled(const std::exception_ptr& thrown, pc::Halted& halted) {
  if (!thrown) return nullptr;
  try {
    std::rethrow_exception(thrown);
  } catch (const pc::Halted& caught) {
    halted = caught;
    return &halted;
  } catch (...) {
  }
  return nullptr;
}

// A halt left the program from another thread than the test's.
[[noreturn]] void OnTerminate() {
  pc::Halted halted;
  if (HaltBeingHandled(std::current_exception(), halted) != nullptr) {
    std::fprintf(stderr, "\nThe program ended (Halt(%d)) outside the test's thread during %s.\n",
                 halted.code, test_running.c_str());
    std::fflush(stderr);
  }
  std::abort();
}

class HaltsFailTests final : public testing::EmptyTestEventListener {
 public:
  void OnTestStart(const testing::TestInfo& test) override {
    test_running = std::string(test.test_suite_name()) + "." + test.name();
    pc::SetHaltThrowsForTests(true);
    pc::ClearExitProcsForTests();
  }
  // gtest reports a halt that reached it as an unknown exception; this says which it was.
  void OnTestPartResult(const testing::TestPartResult& result) override {
    if (!result.failed()) return;
    if (std::string(result.message()).find("Unknown C++ exception") == std::string::npos) return;
    pc::Halted halted;
    if (HaltBeingHandled(std::current_exception(), halted) == nullptr) return;
    std::printf(
        "The program ended (Halt(%d)) where the test did not expect it; a test that expects an "
        "end says so (testing_support::HaltCode).\n",
        halted.code);
    std::fflush(stdout);
  }
};

// With DOCKLOG_HARNESS_PROBE set, the program has one more test that ends the program: by exit
// ("exit") or by a halt ("halt"). The harness's own tests run it to see the run fail.
class EndsTheProgram final : public testing::Test {
 public:
  explicit EndsTheProgram(std::string how) : how_(std::move(how)) {}
  void TestBody() override {
    if (how_ == "exit") std::exit(0);
    if (how_ == "halt") pc::Halt(0);
  }

 private:
  std::string how_;
};

void RegisterProbe() {
  const char* how = std::getenv("DOCKLOG_HARNESS_PROBE");
  if (how == nullptr || *how == '\0') return;
  testing::RegisterTest(
      "HarnessProbe", "EndsTheProgram", nullptr, nullptr, __FILE__, __LINE__,
      [how = std::string(how)]() -> testing::Test* { return new EndsTheProgram(how); });
}

}  // namespace

int main(int argc, char** argv) {
  RegisterProbe();
  testing::InitGoogleTest(&argc, argv);
  main_process = ::getpid();
  std::set_terminate(OnTerminate);
  std::atexit(FailAnEarlyEnd);
  testing::UnitTest::GetInstance()->listeners().Append(new HaltsFailTests);
  const int result = RUN_ALL_TESTS();
  all_tests_ran = true;
  return result;
}
