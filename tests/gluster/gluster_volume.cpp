/*
 * Builds the test process's single GlusterFS volume through a forked keeper and hands it to gtest.
 * The constructor checks the machine, makes a temporary root, forks the keeper with a life pipe
 * and a report pipe, and blocks until the report arrives. The destructor closes the life pipe so
 * the keeper tears down, then waits for it. A global gtest environment builds the volume before
 * the first test and destroys it after the last. TwoMountsTest reads its state to skip or fail
 * each test.
 */
#include "tests/gluster/gluster_volume.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/gluster/gluster_keeper.h"

namespace gluster {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTearDownWaitMs = 120000;

// Collects text until EOF, which comes when the keeper closes its end or dies, or until
// kStartWaitMs passes. Polling in one-second slices keeps the deadline checked even while nothing
// arrives.
std::string ReadReport(int fd) {
  std::string text;
  const auto give_up = Clock::now() + std::chrono::milliseconds(kStartWaitMs);
  while (Clock::now() < give_up) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace

GlusterVolume::GlusterVolume() {
  Plan plan;
  why_not_ = Missing(plan.host, plan.address);
  if (!why_not_.empty()) {
    state_ = State::kUnavailable;
    return;
  }
  std::string pattern = (fs::temp_directory_path() / "docklog-gluster-XXXXXX").string();
  // A failure from here on leaves the state at kFailed, so tests fail rather than skip.
  if (::mkdtemp(pattern.data()) == nullptr) {
    why_not_ = "mkdtemp failed";
    return;
  }
  plan.root = pattern;
  plan.volume = "docklog" + std::to_string(::getpid());
  mount_a_ = plan.Dir("a");
  mount_b_ = plan.Dir("b");
  int life[2] = {-1, -1};
  int report[2] = {-1, -1};
  // O_CLOEXEC keeps these pipe ends out of anything the processes exec. An inherited write end
  // would hold off the EOF that ReadReport and the keeper wait for.
  if (::pipe2(life, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
    why_not_ = "no pipes";
    return;
  }
  // If fork fails (-1), the parent path runs: the report's write end is closed, ReadReport sees
  // EOF at once, and the reason becomes "the keeper did not report".
  keeper_ = ::fork();
  if (keeper_ == 0) {
    ::close(life[1]);
    ::close(report[0]);
    // Keep never returns, so the child never runs the parent's code below.
    Keep(plan, life[0], report[1]);
  }
  ::close(life[0]);
  ::close(report[1]);
  life_ = life[1];
  const std::string text = ReadReport(report[0]);
  ::close(report[0]);
  if (text.rfind("ready ", 0) == 0) {
    state_ = State::kReady;
    // From "ready 12.3", atof reads past the six-character prefix and gives 12.3.
    setup_seconds_ = std::atof(text.c_str() + 6);
  } else {
    why_not_ = text.empty() ? "the keeper did not report" : text;
  }
}

// Closing the write end gives the keeper EOF. It gets up to 120 s in 50 ms steps to tear down
// before SIGKILL and a reap.
GlusterVolume::~GlusterVolume() {
  if (life_ >= 0) ::close(life_);
  if (keeper_ <= 0) return;
  for (int waited = 0; waited < kTearDownWaitMs && Alive(keeper_); waited += 50) {
    ::usleep(50000);
  }
  if (Alive(keeper_)) {
    ::kill(keeper_, SIGKILL);
    ::waitpid(keeper_, nullptr, 0);
  }
}

namespace {

class VolumeEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    volume_ = std::make_unique<GlusterVolume>();
    if (volume_->ready()) {
      std::printf("gluster: one volume mounted twice in %.1f s\n", volume_->setup_seconds());
    }
  }
  void TearDown() override { volume_.reset(); }
  const GlusterVolume* volume() const { return volume_.get(); }

 private:
  std::unique_ptr<GlusterVolume> volume_;
};

// Registered during static initialization; gtest takes ownership of the environment object.
VolumeEnvironment* const kEnvironment =
    static_cast<VolumeEnvironment*>(::testing::AddGlobalTestEnvironment(new VolumeEnvironment));

}  // namespace

const GlusterVolume& Volume() {
  return *kEnvironment->volume();
}

void TwoMountsTest::SetUp() {
  const GlusterVolume& volume = Volume();
  // Unavailable skips with the reason; a setup that was possible but failed fails the test
  // instead.
  if (volume.unavailable()) GTEST_SKIP() << "GlusterFS cannot run here: " << volume.why_not();
  ASSERT_TRUE(volume.ready()) << "GlusterFS did not come up: " << volume.why_not();
}

}  // namespace gluster
