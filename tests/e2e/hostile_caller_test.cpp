// Hostile callers on each kind of line (a telnet listener with UTF-8 output, stdio pipes, an
// inherited socket): floods at full speed of random bytes, every telnet command and
// subnegotiation, long subnegotiations and invalid or overlong UTF-8, with the caller reading and
// then reading nothing. The door stays small, a termination signal ends it at once through the
// exit path with the player saved, and another node on the same game plays on meanwhile.
//
// HOSTILE_SECONDS sets the seconds of each half of a flood (1 in the suite); HOSTILE_WATCHDOG=1
// also waits the real two to three minutes for the watchdog to time out an idle caller.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/soak_caller.h"
#include "tests/support/process_use.h"
#include "tests/support/test_seed.h"

namespace e2e {
namespace {

constexpr int32_t kBucks = 1'000'000;
// Room a door may grow by under a flood: its buffers are bounded far below this; the fault this
// guards against grew by megabytes a second. A door built with AddressSanitizer also holds the
// sanitizer's own caches and shadow of what the flood's reads touched (about 5 MB here).
#if defined(__SANITIZE_ADDRESS__)
constexpr long kGrowthBoundKb = 16 * 1024;
#else
constexpr long kGrowthBoundKb = 4 * 1024;
#endif
// Little room on the line for what the caller has not read, so that a caller who reads nothing
// soon leaves the door's own buffers to hold it.
constexpr int kSmallLineBuffer = 4096;

int HalfFloodMs() {
  const char* text = std::getenv("HOSTILE_SECONDS");
  const int seconds = text != nullptr ? std::atoi(text) : 0;
  return (seconds > 0 ? seconds : 1) * 1000;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

using testing_support::ProcessorSeconds;
using testing_support::StatusNumber;

// A door's share of a core while its caller floods it with bytes that change nothing: the line
// brings them no faster than its speed, so the flood costs next to nothing (it took most of a
// core when every byte woke the door).
constexpr double kFloodedShareBound = 0.15;

namespace telnet {
constexpr char kIac = '\xFF';
constexpr char kSb = '\xFA';
constexpr char kSe = '\xF0';
}  // namespace telnet

// What a flood is made of. The quiet kinds leave a door at its menu as it was on the line they
// are meant for; the noise acts on whatever prompt it reaches.
enum class Flood { kTelnetCommands, kSubnegotiations, kLongSubnegotiation, kBadUtf8, kRandomBytes };

std::string FloodChunk(Flood kind, bool high_bytes_only, std::mt19937& random) {
  using namespace telnet;
  auto byte = [&](int low, int high) {
    return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random));
  };
  // Data bytes from 80h up are no choice at a menu; an option byte is data on a line without
  // telnet, so there it is kept as high as well.
  const int low = high_bytes_only ? 0x80 : 0;
  std::string out;
  switch (kind) {
    case Flood::kTelnetCommands:
      for (int i = 0; i < 512; ++i) {
        const int verb = std::uniform_int_distribution<int>(0xF1, 0xFE)(random);
        out += kIac;
        out += static_cast<char>(verb);
        // WILL, WONT, DO and DONT name an option; SB opens a subnegotiation, closed at once.
        if (verb >= 0xFB) out += byte(low, 0xFE);
        if (verb == 0xFA) out += std::string{byte(low, 0xFE), kIac, kSe};
      }
      break;
    case Flood::kSubnegotiations: {
      // Terminal type, window size, speed, new environment, line mode and any other.
      static const char kOptions[] = {'\x18', '\x1F', '\x20', '\x27', '\x22'};
      for (int i = 0; i < 128; ++i) {
        out += std::string{kIac, kSb};
        const char option = i % 6 < 5 ? kOptions[i % 6] : byte(low, 0xFE);
        out += high_bytes_only ? static_cast<char>(option | 0x80) : option;
        const int length = std::uniform_int_distribution<int>(0, 24)(random);
        for (int k = 0; k < length; ++k) out += byte(low, 0xFE);
        out += std::string{kIac, kSe};
      }
      break;
    }
    case Flood::kLongSubnegotiation:
      out = std::string{kIac, kSb, '\x98'} + std::string(60'000, '\xA5') + std::string{kIac, kSe};
      break;
    case Flood::kBadUtf8: {
      // Overlong forms, surrogates, values past Unicode, lone and missing continuation bytes.
      static const std::vector<std::string> kPieces = {"\xC0\x80",
                                                       "\xC1\xBF",
                                                       "\xE0\x80\x80",
                                                       "\xE0\x81\x81",
                                                       "\xF0\x80\x80\x80",
                                                       "\xF8\x88\x80\x80\x80",
                                                       "\xFC\x84\x80\x80\x80\x80",
                                                       "\xED\xA0\x80",
                                                       "\xF4\x90\x80\x80",
                                                       "\x80",
                                                       "\xBF\xBF",
                                                       "\xE2\x82",
                                                       "\xFE",
                                                       "\xC3"};
      for (int i = 0; i < 1024; ++i) {
        out += kPieces[std::uniform_int_distribution<size_t>(0, kPieces.size() - 1)(random)];
      }
      break;
    }
    case Flood::kRandomBytes:
      for (int i = 0; i < 4096; ++i) out += byte(low, 255);
      break;
  }
  // Q quits at the menu: the noise is to reach every other prompt until the signal.
  for (char& c : out) c = c == 'q' || c == 'Q' ? 'x' : c;
  return out;
}

// A caller flooding a door: chunks of every kind in turn, as fast as the door's end takes them.
class Flooder {
 public:
  Flooder(RemoteDoor& door, std::vector<Flood> kinds, bool high_bytes_only, unsigned seed)
      : door_(door), kinds_(std::move(kinds)), high_(high_bytes_only), random_(seed) {}

  // One pass of a few milliseconds: keeps the door's end full, reading what comes back or not.
  void Pass(bool reading) {
    for (int round = 0; round < 4; ++round) {
      for (int chunks = 0; chunks < 16; ++chunks) {
        if (pending_.empty()) {
          pending_ = FloodChunk(kinds_[next_kind_], high_, random_);
          next_kind_ = (next_kind_ + 1) % kinds_.size();
        }
        const size_t taken = door_.SendWithoutReading(pending_);
        sent_ += taken;
        pending_.erase(0, taken);
        if (!pending_.empty()) break;
      }
      if (reading) door_.ReadWaiting();
      door_.WaitWritable(1);
    }
  }
  // Sends the rest of an unfinished chunk, so that no command or subnegotiation is left open.
  void Finish() {
    door_.Send(pending_);
    pending_.clear();
  }
  size_t sent() const { return sent_; }

 private:
  RemoteDoor& door_;
  std::vector<Flood> kinds_;
  bool high_;
  std::mt19937 random_;
  std::string pending_;
  size_t next_kind_ = 0;
  size_t sent_ = 0;
};

struct LineCase {
  const char* name;
  LineKind kind;
  const char* options;
  bool telnet;
};

// A hostile caller's door. Under AddressSanitizer freed memory is held back for a while (256 MB
// by default), which would hide the door's own figure: the door keeps only a little.
DoorLine HostileLine(LineKind kind, const std::string& options) {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return DoorLine{.options = options,
                  .send_buffer_bytes = kSmallLineBuffer,
                  .kind = kind,
                  .environment = {"ASAN_OPTIONS=" + std::string(asan != nullptr ? asan : "") +
                                  ":quarantine_size_mb=1"}};
}

class HostileCaller : public ::testing::TestWithParam<LineCase> {};

// Node 1 gets the quiet flood (its state is known, so its record must be exactly what it was
// after a paid rename), node 3 the noise (its record may change only where the player may change
// it), node 2 is a caller who plays meanwhile.
TEST_P(HostileCaller, DoorStaysSmallEndsAtOnceOnASignalAndTheOtherNodePlaysOn) {
  const LineCase& c = GetParam();
  const unsigned seed = testing_support::TestSeed();
  SCOPED_TRACE(testing_support::SeedTrace(seed));
  SampleGameDir game({.remote_nodes = 3, .space_bucks = kBucks});
  const Bytes before = game.Traders();
  RemoteDoor quiet(game.path(), 1, HostileLine(c.kind, c.options));
  RemoteDoor other(game.path(), 2);
  RemoteDoor noisy(game.path(), 3, HostileLine(c.kind, c.options));
  ASSERT_TRUE(quiet.WaitFor("Enter Your Choice:", 30000)) << quiet.Plain();
  ASSERT_TRUE(other.WaitFor("Enter Your Choice:", 30000)) << other.Plain();
  ASSERT_TRUE(noisy.WaitFor("Enter Your Choice:", 30000)) << noisy.Plain();
  ASSERT_TRUE(RenameShip(quiet, "Lantern"));
  const long quiet_start_kb = StatusNumber(quiet.pid(), "VmHWM");
  const long noisy_start_kb = StatusNumber(noisy.pid(), "VmHWM");

  // On a telnet line the quiet flood is the protocol's own bytes alone, a stream without a key;
  // off one every byte is data, and only bytes from 80h up leave a menu alone.
  std::vector<Flood> quiet_kinds = {Flood::kTelnetCommands, Flood::kSubnegotiations,
                                    Flood::kLongSubnegotiation};
  if (!c.telnet) quiet_kinds.insert(quiet_kinds.end(), {Flood::kBadUtf8, Flood::kRandomBytes});
  Flooder quiet_flood(quiet, quiet_kinds, !c.telnet, seed);
  Flooder noise(noisy,
                {Flood::kRandomBytes, Flood::kTelnetCommands, Flood::kSubnegotiations,
                 Flood::kLongSubnegotiation, Flood::kBadUtf8},
                false, seed + 1);
  const int half_ms = HalfFloodMs();
  bool other_played = false;
  const double quiet_start_s = ProcessorSeconds(quiet.pid());
  const auto flood_start = Clock::now();
  for (const bool reading : {true, false}) {
    const auto end = Clock::now() + std::chrono::milliseconds(half_ms);
    while (Clock::now() < end) {
      quiet_flood.Pass(reading);
      noise.Pass(reading);
      ASSERT_EQ(quiet.WaitExitWithoutReading(0), -1) << "the flooded door ended";
      ASSERT_EQ(noisy.WaitExitWithoutReading(0), -1) << "the noisy door ended";
      if (!reading && !other_played) {
        // The other node saves (the report saves first) and loads as ever meanwhile.
        ASSERT_TRUE(RenameShip(other, "Beacon"));
        other.Send("v");
        ASSERT_TRUE(other.WaitFor("[MORE]")) << other.Plain();
        other_played = true;
      }
    }
  }
  EXPECT_TRUE(Record(game.Traders(), 2) == WithBucks(WithShip(Record(before, 2), "Beacon"), -1000));
  const double quiet_share =
      (ProcessorSeconds(quiet.pid()) - quiet_start_s) / SecondsSince(flood_start);
  EXPECT_LT(quiet_share, kFloodedShareBound) << "the flood keeps the door busy";

  const long quiet_peak_kb = StatusNumber(quiet.pid(), "VmHWM");
  const long noisy_peak_kb = StatusNumber(noisy.pid(), "VmHWM");
  EXPECT_LT(quiet_peak_kb - quiet_start_kb, kGrowthBoundKb);
  EXPECT_LT(noisy_peak_kb - noisy_start_kb, kGrowthBoundKb);
  // The signal comes while the floods go on.
  const auto signalled = Clock::now();
  quiet.Signal(SIGTERM);
  noisy.Signal(SIGTERM);
  double quiet_seconds = -1;
  double noisy_seconds = -1;
  while ((quiet_seconds < 0 || noisy_seconds < 0) && SecondsSince(signalled) < 10) {
    if (quiet_seconds < 0) quiet_flood.Pass(false);
    if (noisy_seconds < 0) noise.Pass(false);
    if (quiet_seconds < 0 && quiet.WaitExitWithoutReading(0) >= 0) {
      quiet_seconds = SecondsSince(signalled);
    }
    if (noisy_seconds < 0 && noisy.WaitExitWithoutReading(0) >= 0) {
      noisy_seconds = SecondsSince(signalled);
    }
  }
  EXPECT_EQ(quiet.WaitExitWithoutReading(0), 0);
  EXPECT_EQ(noisy.WaitExitWithoutReading(0), 0);
  EXPECT_GE(quiet_seconds, 0);
  EXPECT_LT(quiet_seconds, 2.0) << "the flooded door noticed the signal late";
  EXPECT_GE(noisy_seconds, 0);
  EXPECT_LT(noisy_seconds, 2.0) << "the noisy door noticed the signal late";
  std::printf(
      "[ figure ] %s, %.1f s reading then %.1f s not: flood %zu bytes sent, %.1f %% of a core, "
      "peak memory %ld kB (%ld kB at the menu), SIGTERM to exit %.3f s; noise %zu bytes sent, "
      "peak %ld kB (%ld kB), SIGTERM to exit %.3f s\n",
      c.name, half_ms / 1000.0, half_ms / 1000.0, quiet_flood.sent(), quiet_share * 100,
      quiet_peak_kb, quiet_start_kb, quiet_seconds, noise.sent(), noisy_peak_kb, noisy_start_kb,
      noisy_seconds);

  const Bytes after = game.Traders();
  EXPECT_TRUE(Record(after, 1) == WithBucks(WithShip(Record(before, 1), "Lantern"), -1000))
      << "the flooded player is not saved as the rename left it";
  ExpectOnlyPlayerFieldsChanged(Record(before, 3), Record(after, 3));
  other.Send(" ");
  ASSERT_TRUE(other.WaitFor("Enter Your Choice:")) << other.Plain();
  other.Send("q");
}

// The watchdog still times out a caller who types nothing: one who floods only the protocol's
// own bytes all the while (on a telnet line), or who stops after a flood (off one). Takes the
// real two to three minutes, so only when asked for.
TEST(HostileCallerWatchdog, AnIdleCallerIsStillTimedOutUnderAFlood) {
  const char* asked = std::getenv("HOSTILE_WATCHDOG");
  if (asked == nullptr || std::string(asked) != "1") GTEST_SKIP() << "HOSTILE_WATCHDOG=1 runs it";
  const unsigned seed = testing_support::TestSeed();
  SampleGameDir game({.remote_nodes = 3, .space_bucks = kBucks});
  RemoteDoor telnet(game.path(), 1, HostileLine(LineKind::kListen, ",telnet,utf8"));
  RemoteDoor stdio(game.path(), 2, HostileLine(LineKind::kStdioPipes, ""));
  RemoteDoor socket(game.path(), 3, HostileLine(LineKind::kFdSocket, ""));
  for (RemoteDoor* door : {&telnet, &stdio, &socket}) {
    ASSERT_TRUE(door->WaitFor("Enter Your Choice:", 30000)) << door->Plain();
  }
  Flooder protocol(telnet,
                   {Flood::kTelnetCommands, Flood::kSubnegotiations, Flood::kLongSubnegotiation},
                   false, seed);
  Flooder stdio_flood(stdio, {Flood::kBadUtf8, Flood::kRandomBytes}, true, seed + 1);
  Flooder socket_flood(socket, {Flood::kBadUtf8, Flood::kRandomBytes}, true, seed + 2);
  const auto start = Clock::now();
  const auto flood_end = start + std::chrono::milliseconds(2 * HalfFloodMs());
  const auto end = start + std::chrono::minutes(4);
  while (Clock::now() < end &&
         (telnet.WaitExitWithoutReading(0) == -1 || stdio.WaitExitWithoutReading(0) == -1 ||
          socket.WaitExitWithoutReading(0) == -1)) {
    protocol.Pass(true);
    if (Clock::now() < flood_end) {
      stdio_flood.Pass(true);
      socket_flood.Pass(true);
    } else {
      stdio.Pump(2);
      socket.Pump(2);
    }
  }
  for (RemoteDoor* door : {&telnet, &stdio, &socket}) {
    EXPECT_EQ(door->WaitExit(0), 0);
    EXPECT_NE(door->Plain().find("you have obviously fallen asleep"), std::string::npos)
        << door->Plain().substr(door->Plain().size() > 500 ? door->Plain().size() - 500 : 0);
  }
  std::printf("[ figure ] idle callers under a flood timed out by the watchdog within %.0f s\n",
              SecondsSince(start));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, HostileCaller,
    ::testing::Values(LineCase{"ListenTelnetUtf8", LineKind::kListen, ",telnet,utf8", true},
                      LineCase{"StdioPipes", LineKind::kStdioPipes, "", false},
                      LineCase{"FdSocket", LineKind::kFdSocket, "", false}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
