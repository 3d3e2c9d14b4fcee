// GlusterFS on loopback for the tests of nodes on several machines: glusterd with its own
// working, run and log directories under a temporary directory, one volume of one brick with
// the caches that would hide other clients' changes turned off, mounted twice. Each mount
// stands for one machine.
//
// A keeper process, started first, owns all of it: it sets the volume up, then waits for the
// test process to go, however it goes (a failed test, a crash, a kill), and tears everything
// down: both mounts, the volume, glusterd by its pid, the temporary directory.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace gluster {

namespace fs = std::filesystem;

class GlusterVolume {
 public:
  GlusterVolume();
  ~GlusterVolume();  // closes the keeper's line and waits for its tear-down
  GlusterVolume(const GlusterVolume&) = delete;
  GlusterVolume& operator=(const GlusterVolume&) = delete;

  // Set up and mounted twice.
  bool ready() const { return state_ == State::kReady; }
  // This machine cannot run it (not root, no /dev/fuse, packages missing).
  bool unavailable() const { return state_ == State::kUnavailable; }
  // Why it is not ready: what is missing, or which step failed.
  const std::string& why_not() const { return why_not_; }
  const fs::path& mount_a() const { return mount_a_; }
  const fs::path& mount_b() const { return mount_b_; }
  double setup_seconds() const { return setup_seconds_; }

 private:
  enum class State { kReady, kUnavailable, kFailed };

  State state_ = State::kFailed;
  std::string why_not_;
  fs::path mount_a_;
  fs::path mount_b_;
  double setup_seconds_ = 0;
  pid_t keeper_ = -1;
  int life_ = -1;  // the keeper tears down when this closes
};

// The volume of this test process, set up once before its first test and torn down after its
// last one.
const GlusterVolume& Volume();

// Tests on the two mounts: skipped with the reason when the machine cannot run Gluster, failed
// when it could but the volume did not come up.
class TwoMountsTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

}  // namespace gluster
