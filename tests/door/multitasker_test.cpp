// Multitasker awareness: what is found under each host and DOS version, and which calls give the
// time slice back.
#include "door/multitasker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "door_io_fixture.h"
#include "platform/dos_real.h"
#include "platform/multitasker.h"
#include "tests/support/late_keyboard.h"

namespace dl {
namespace {

// MultitaskerFromName maps an environment name to a kind. The cases expect "DESQview" and
// "windows" to match although their case differs, and expect null and the empty string to give
// kNone.
TEST(MultitaskerName, EnvironmentNames) {
  EXPECT_EQ(pc::MultitaskerFromName(nullptr), pc::MultitaskerKind::kNone);
  EXPECT_EQ(pc::MultitaskerFromName("none"), pc::MultitaskerKind::kNone);
  EXPECT_EQ(pc::MultitaskerFromName("DESQview"), pc::MultitaskerKind::kDesqview);
  EXPECT_EQ(pc::MultitaskerFromName("windows"), pc::MultitaskerKind::kWindows);
  EXPECT_EQ(pc::MultitaskerFromName("OS2"), pc::MultitaskerKind::kOs2);
  // The slashed spelling is not recognised; only "OS2" gives kOs2.
  EXPECT_EQ(pc::MultitaskerFromName("os/2"), pc::MultitaskerKind::kNone);
  EXPECT_EQ(pc::MultitaskerFromName(""), pc::MultitaskerKind::kNone);
}

// A DESQview pause sent through Int15 is counted only between kDvApiEnter and kDvApiLeave, so the
// pause sent before the enter leaves the count at 0.
TEST(MultitaskerHost, DesqviewApiPausesOnlyInsideTheApi) {
  pc::Multitasker dv(pc::MultitaskerKind::kDesqview);
  dv.Int15(pc::kDvPause);
  EXPECT_EQ(dv.desqview_pauses(), 0u);
  dv.Int15(pc::kDvApiEnter);
  dv.Int15(pc::kDvPause);
  EXPECT_TRUE(dv.in_desqview_api());
  dv.Int15(pc::kDvApiLeave);
  EXPECT_FALSE(dv.in_desqview_api());
  EXPECT_EQ(dv.desqview_pauses(), 1u);
  EXPECT_EQ(dv.Int2F(pc::kReleaseSlice), 0x80) << "DESQview does not answer the 2Fh release";
}

// One host and DOS version per case: the flags found at load and at start-up, and what one
// ReleaseTimeSlice does.
class MultitaskerTest : public ::testing::Test {
 protected:
  // Detection writes the global Multitasking() flags and each case sets PC_DOS_VERSION. Clearing
  // both here stops one test's host and DOS version from reaching the next.
  ~MultitaskerTest() override {
    Multitasking() = MultitaskerFlags{};
    unsetenv("PC_DOS_VERSION");
  }
};

TEST_F(MultitaskerTest, FlagsAndReleaseCallsPerHost) {
  // Each case holds the flags expected after DetectMultitasker, the value DetectDesqview should
  // return, and the pause and release counts from one ReleaseTimeSlice made after DESQview
  // detection.
  struct Case {
    pc::MultitaskerKind kind;
    const char* dos;
    bool desqview, windows, os2;
    uint16_t desqview_version;
    uint64_t pauses, releases;
  };
  using K = pc::MultitaskerKind;
  // With no multitasker, the Windows flag follows the DOS version: 3.30 gives false, while 5.00,
  // 6.22 and 9.99 give true. A DESQview host never sets Windows. Plain-DOS rows expect no recorded
  // release even where the Windows flag is set.
  const Case cases[] = {
      {K::kNone, "6.22", false, true, false, 0, 0, 0},  // plain DOS 6: Windows by the version
      {K::kNone, "3.30", false, false, false, 0, 0, 0},
      {K::kNone, "5.00", false, true, false, 0, 0, 0},
      {K::kNone, "9.99", false, true, false, 0, 0, 0},
      {K::kDesqview, "6.22", true, false, false, pc::kDesqviewVersion, 1, 0},
      {K::kDesqview, "3.30", true, false, false, pc::kDesqviewVersion, 1, 0},
      {K::kWindows, "3.30", false, true, false, 0, 0, 1},
      {K::kOs2, "6.22", false, false, true, 0, 0, 1},
  };
  for (const Case& c : cases) {
    setenv("PC_DOS_VERSION", c.dos, 1);
    // The DOS and the host are wired into a Machine, and MachineScope makes it current until the
    // end of this pass of the loop.
    pc::RealDos dos("DOCKLOG.EXE");
    pc::Multitasker host(c.kind);
    pc::Machine machine;
    machine.dos = &dos;
    machine.multitasker = &host;
    pc::MachineScope scope(machine);
    // The fixture clears the flags only after the whole test, so each case clears them itself.
    Multitasking() = MultitaskerFlags{};
    // The kind is printed as its enum integer.
    const std::string name = std::to_string(static_cast<int>(c.kind)) + " on DOS " + c.dos;

    DetectMultitasker();
    EXPECT_EQ(Multitasking().Desqview, c.desqview) << name;
    EXPECT_EQ(Multitasking().Windows, c.windows) << name;
    EXPECT_EQ(Multitasking().Os2, c.os2) << name;
    // Before start-up asks for DESQview, no DESQview call is made.
    ReleaseTimeSlice();
    EXPECT_EQ(host.desqview_pauses(), 0u) << name;
    // DetectDesqview returns kDesqviewVersion only on the DESQview host and 0 otherwise, and it
    // turns DesqviewCallsEnabled on in exactly those cases.
    EXPECT_EQ(DetectDesqview(), c.desqview_version) << name;
    EXPECT_EQ(Multitasking().DesqviewCallsEnabled, c.desqview) << name;
    // Only the difference is checked, because the earlier ReleaseTimeSlice may already have
    // released on the Windows and OS/2 hosts.
    const uint64_t releases_before = host.slice_releases();
    ReleaseTimeSlice();
    EXPECT_EQ(host.desqview_pauses(), c.pauses) << name;
    EXPECT_EQ(host.slice_releases() - releases_before, c.releases) << name;
    // The expected pause must enter the DESQview API and leave it again.
    EXPECT_FALSE(host.in_desqview_api()) << name;
  }
}

// With an empty Machine, detection, DetectDesqview and ReleaseTimeSlice run without a host, and no
// flag is set.
TEST_F(MultitaskerTest, NoMultitaskerInTheMachineFindsNothing) {
  pc::MachineScope scope(pc::Machine{});
  DetectMultitasker();
  EXPECT_EQ(DetectDesqview(), 0);
  ReleaseTimeSlice();
  EXPECT_FALSE(Multitasking().Desqview || Multitasking().Windows || Multitasking().Os2);
}

using testing_support::LateKeyboard;

// The key wait gives the slice back at pass 99 of every hundred while nothing comes.
class KeyWaitReleaseTest : public DoorIoTest {
 protected:
  // The Windows flag is set directly rather than detected, so ReleaseTimeSlice goes to the Windows
  // host_ and is counted there.
  KeyWaitReleaseTest() : scope_(host_, late_) {
    Session().Local = true;
    Session().StatusLineOn = true;
    Multitasking() = MultitaskerFlags{};
    Multitasking().Windows = true;
  }
  ~KeyWaitReleaseTest() override { Multitasking() = MultitaskerFlags{}; }

  // host_ and late_ are declared before scope_, so they are built before scope_ takes them and
  // outlive it.
  pc::Multitasker host_{pc::MultitaskerKind::kWindows};
  LateKeyboard late_{clock_};

 private:
  HostAndKeyboardScope scope_;
};

TEST_F(KeyWaitReleaseTest, TenReleasesInEveryThousandPassesAndNoneInTheFirst99) {
  for (uint64_t wait_ms : {0u, 500u, 3000u}) {
    late_.key_at_ms = clock_.MonotonicMs() + wait_ms;
    late_.polls = 0;
    const uint64_t before = host_.slice_releases();
    EXPECT_EQ(WaitRawKey(), 'k');
    // One keyboard poll per pass in a local session.
    const uint64_t passes = late_.polls;
    const uint64_t released = host_.slice_releases() - before;
    const uint64_t cycles = passes / 1001;
    const uint64_t rest = passes % 1001;
    // One cycle is 1001 passes holding 10 releases, and a partial cycle adds one release per 100
    // passes, capped at 10. For example, 2500 passes give 2 cycles and 498 left over, so 20 + 4 =
    // 24 releases.
    EXPECT_EQ(released, cycles * 10 + std::min<uint64_t>(rest / 100, 10)) << passes << " passes";
    if (wait_ms == 0) {
      // A key due at once comes in fewer than 100 passes, so no release is reached.
      EXPECT_EQ(released, 0u);
    } else {
      EXPECT_GT(passes, 1001u) << "the wait must run long enough to show the cycle";
    }
  }
}

}  // namespace
}  // namespace dl
